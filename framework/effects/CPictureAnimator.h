// The time-driven fade, blink, flash, sway, drift and spin state of a picture set or one of its
// elements. It only computes numbers; its owner applies them when drawing.
#pragma once

#include <cstdint>

class CPictureAnimator {
public:
    double fadeClock = 0;
    double fadeDuration = 0;
    double value = 1.0;            // the alpha factor the owner reads
    uint8_t fadingIn = 0;
    uint8_t fadingOut = 0;
    double* output = nullptr;      // receives the value after every update when set

    uint8_t blinkOn = 0;
    double blinkDirection = 1.0;
    double blinkPosition = 0;
    double blinkSpeed = 0;
    double blinkMin = 0;
    double blinkMax = 0;

    uint8_t flashOn = 0;
    int32_t flashId = 0;
    double flashRise = 0;
    double flashFall = 0;
    double flashClock = 0;

    // Sway and drift share one switch and one phase: both amplitudes 0 means drift.
    uint8_t motionOn = 0;
    double motionPhase = 0;
    double angularSpeedX = 0;
    double angularSpeedY = 0;
    double amplitudeX = 0;
    double amplitudeY = 0;
    double driftXFrom = 0, driftXTo = 0;
    double driftYFrom = 0, driftYTo = 0;

    uint8_t spinOn = 0;
    double spinAngle = 0;
    double spinSpeed = 0;

    void FadeIn(double seconds);
    void FadeOut(double seconds);
    void FadeInFlash(double seconds, double rise, double fall, int flashId);
    void FadeOutFlash(double seconds, double rise, double fall, int flashId);
    void StartBlink(double period, double minimum, double maximum);
    void StopBlink();
    void StartSway(double periodX, double amplitudeX, double periodY, double amplitudeY);
    void StartDrift(double timeX, double minX, double maxX, double timeY, double minY, double maxY,
                    double startX, double startY);
    void StartSpin(double period);
    void Update(double dt);

    int GetFlashId() const;
    double GetFlashValue() const;
    bool GetSwayOffset(double* dx, double* dy) const;
    bool GetSpinAngle(double* angle) const;

private:
    void StartFlash(double rise, double fall, int id);
};
