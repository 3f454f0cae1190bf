// A board flight record: it owns its path, trail and flyers.
#include "match3/CM3Flight.h"

#include "framework/effects/CFlightPath.h"
#include "framework/effects/CFlyer.h"
#include "framework/effects/CParticleSystem.h"

CM3Flight::~CM3Flight() {
    delete Path;
    delete Trail;
    delete Flyers[0];
    delete Flyers[1];
}
