/*
 * Reads one pixel from the back buffer through the global engine's device, giving 0 while no
 * device exists.
 */
#include "tests/support/ScreenPixels.h"

#include "engine/PYX_Impl.h"
#include "engine/PyxGfx.h"
#include "engine/platform/GLDevice.h"

uint32_t ReadScreenPixel(int x, int y) {
    if (!g_pPyxImpl || !g_pPyxImpl->gfx || !g_pPyxImpl->gfx->dev) return 0;
    plat::GLDevice* d = g_pPyxImpl->gfx->dev;
    d->BindSurface(d->BackBuffer());
    uint32_t p = 0;
    d->ReadPixels(x, y, 1, 1, &p);
    return p;
}
