/*
 * Advances a picture's fade, blink, flash and motion clocks and turns them into plain numbers. The
 * start methods set up state, Update moves it on by dt, and the getters work out flash, offset and
 * angle from it on request. Fade and blink both write the one value, so a running fade holds the
 * blink back, while flash, motion and spin run independently beside them.
 */
#include "framework/effects/CPictureAnimator.h"

#include <cmath>

namespace {
// 2 pi as the single-precision constant, widened.
const double kTwoPi = (double)6.2831854820251465f;
}

// The clock starts at the point that matches the current value, so a fade begun midway does not
// jump: at value 0.25 with 2 seconds it starts at 0.5 and needs another 1.5.
void CPictureAnimator::FadeIn(double seconds) {
    fadeClock = value * seconds;
    fadeDuration = seconds;
    fadingIn = 1;
    fadingOut = 0;
    blinkOn = 0;
}

// Mirrors FadeIn: at value 0.25 with 2 seconds the clock starts at 1.5, leaving 0.5 seconds to
// reach 0.
void CPictureAnimator::FadeOut(double seconds) {
    fadeClock = (1.0 - value) * seconds;
    fadeDuration = seconds;
    fadingOut = 1;
    fadingIn = 0;
    blinkOn = 0;
}

// Replaces a flash already under way. Use a non-zero id, since GetFlashId returns 0 for "no
// flash".
void CPictureAnimator::StartFlash(double rise, double fall, int id) {
    flashOn = 1;
    flashRise = rise;
    flashFall = fall;
    flashId = id;
    flashClock = 0;
}

void CPictureAnimator::FadeInFlash(double seconds, double rise, double fall, int id) {
    FadeIn(seconds);
    StartFlash(rise, fall, id);
}

void CPictureAnimator::FadeOutFlash(double seconds, double rise, double fall, int id) {
    FadeOut(seconds);
    StartFlash(rise, fall, id);
}

// A call during a running blink is ignored, so repeated calls do not restart it. The position
// covers 0 to 1 and back in one period, hence the 2: a period of 4 gives speed 0.5, 2 seconds each
// way.
void CPictureAnimator::StartBlink(double period, double minimum, double maximum) {
    if (blinkOn) return;
    blinkOn = 1;
    blinkDirection = 1.0;
    blinkPosition = 0.0;
    // A period of 0 would make an infinite speed; such a blink holds its minimum instead.
    blinkSpeed = period != 0 ? 2.0 / period : 0.0;
    blinkMin = minimum;
    blinkMax = maximum;
}

void CPictureAnimator::StopBlink() { blinkOn = 0; }

void CPictureAnimator::StartSway(double periodX, double ampX, double periodY, double ampY) {
    // Also true during a drift, so a sway does not displace one, whereas StartDrift replaces
    // whatever motion is running.
    if (motionOn) return;
    // Without any amplitude there is nothing to sway, and starting would leave the animator in drift
    // mode over stale offsets.
    if (ampX == 0 && ampY == 0) return;
    motionOn = 1;
    motionPhase = 0;
    amplitudeX = ampX;
    amplitudeY = ampY;
    // In sway mode the phase counts seconds, so the sine completes one turn when the phase equals
    // the period.
    angularSpeedX = periodX != 0 ? kTwoPi / periodX : 0.0;
    angularSpeedY = periodY != 0 ? kTwoPi / periodY : 0.0;
}

void CPictureAnimator::StartDrift(double timeX, double minX, double maxX, double timeY, double minY,
                                  double maxY, double startX, double startY) {
    motionOn = 1;
    motionPhase = 0;
    // Zero amplitudes are what tells Update and GetSwayOffset that this is a drift.
    amplitudeX = 0;
    amplitudeY = 0;
    // An empty range has no travel: the phase stays 0 rather than dividing by zero.
    if (timeX != 0) {
        angularSpeedX = 1.0 / timeX;
        // Limits are stored relative to the start, so the drift begins without a jump: for 0 to
        // 200 from 50 they are -50 and 150, the phase is 0.25, and -50 + 200 * 0.25 = 0.
        driftXFrom = minX - startX;
        driftXTo = maxX - startX;
        motionPhase = maxX != minX ? (startX - minX) / (maxX - minX) : 0.0;
    } else {
        angularSpeedX = 0;
        driftXFrom = driftXTo = 0;
    }
    if (timeY != 0) {
        angularSpeedY = 1.0 / timeY;
        driftYFrom = minY - startY;
        driftYTo = maxY - startY;
        motionPhase = maxY != minY ? (startY - minY) / (maxY - minY) : 0.0;
    } else {
        angularSpeedY = 0;
        driftYFrom = driftYTo = 0;
    }
}

void CPictureAnimator::StartSpin(double period) {
    spinOn = 1;
    spinAngle = 0;
    spinSpeed = period != 0 ? kTwoPi / period : 0.0;
}

void CPictureAnimator::Update(double dt) {
    if (fadingIn) {
        fadeClock += dt;
        value = fadeClock / fadeDuration;
        // Tested after the division so that the fade ends on exactly 1, even when the last step
        // overshoots or the duration is 0.
        if (fadeClock >= fadeDuration) {
            value = 1.0;
            fadingIn = 0;
        }
    }
    if (fadingOut) {
        fadeClock += dt;
        value = 1.0 - fadeClock / fadeDuration;
        if (fadeClock >= fadeDuration) {
            value = 0.0;
            fadingOut = 0;
        }
    }
    // A blink started during a fade waits here with its position unchanged and takes over the
    // value once the fade is done.
    if (!fadingIn && !fadingOut && blinkOn) {
        blinkPosition += blinkSpeed * dt * blinkDirection;
        if (blinkPosition > 1.0) {
            blinkPosition = 1.0;
            blinkDirection = -1.0;
        }
        if (blinkPosition < 0.0) {
            blinkPosition = 0.0;
            blinkDirection = 1.0;
        }
        value = blinkMin + (blinkMax - blinkMin) * blinkPosition;
    }
    // Written on each update, even with nothing running, so the target must stay alive for as long
    // as the pointer is set.
    if (output) *output = value;

    if (motionOn) {
        if (amplitudeX != 0 || amplitudeY != 0) {
            motionPhase += dt;
        } else {
            motionPhase += (angularSpeedX + angularSpeedY) * dt;
            // Drift is one-way: past the end it starts over from the beginning, keeping the
            // overshoot.
            if (motionPhase > 1.0) motionPhase -= 1.0;
        }
    }
    if (spinOn) spinAngle += spinSpeed * dt;
    if (flashOn) {
        flashClock += dt;
        if (flashClock > flashRise + flashFall) flashOn = 0;
    }
}

int CPictureAnimator::GetFlashId() const { return flashOn ? flashId : 0; }

// Rises from 0 to 1, then falls back: with rise 0.5 and fall 1, clock 0.25 and clock 1.0 both give
// 0.5. A rise of 0 starts at full strength. The second division is reached only when the fall is
// above 0.
double CPictureAnimator::GetFlashValue() const {
    if (!flashOn) return 0.0;
    double c = flashClock;
    if (c <= flashRise) return flashRise > 0 ? c / flashRise : 1.0;
    if (c <= flashRise + flashFall) return 1.0 - (c - flashRise) / flashFall;
    return 0.0;
}

// Returns false and leaves the outputs untouched when there is no motion; either pointer may be
// null if that axis is not wanted.
bool CPictureAnimator::GetSwayOffset(double* dx, double* dy) const {
    if (!motionOn) return false;
    double x = 0, y = 0;
    if (amplitudeX == 0 && amplitudeY == 0) {
        x = driftXFrom + (driftXTo - driftXFrom) * motionPhase;
        y = driftYFrom + (driftYTo - driftYFrom) * motionPhase;
    } else {
        if (angularSpeedX != 0 && amplitudeX != 0) x = amplitudeX * std::sin(motionPhase * angularSpeedX);
        if (angularSpeedY != 0 && amplitudeY != 0) y = amplitudeY * std::sin(motionPhase * angularSpeedY);
    }
    if (dx) *dx = x;
    if (dy) *dy = y;
    return true;
}

bool CPictureAnimator::GetSpinAngle(double* angle) const {
    if (!spinOn) return false;
    if (angle) *angle = spinAngle;
    return true;
}
