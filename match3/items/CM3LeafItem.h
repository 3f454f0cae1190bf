// The leaf obstacle (a block of tree leaves): it stands still and breaks when a cell beside it is
// cleared.
#pragma once

#include "match3/items/CM3Item.h"

class CM3LeafItem : public CM3Item {
public:
    CM3LeafItem();

    void Update(double dt) override;
    void Render(int layer) override;
    void Kill() override;

    int Variant;
    uint8_t Appearing;
    double AppearTime;
    double Tilt;
};
