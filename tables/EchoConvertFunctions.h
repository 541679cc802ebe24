#pragma once
// Raw echo numbers to physical values: amplitude words to dB and microvolts,
// temperature to the relative speed of sound, sensor codes to their offsets,
// and a distance to the index of the echo-map sample that lies there.
#include <cstdint>

double ADValueToDB(uint16_t aADValue, uint16_t aLowerRef, uint16_t aUpperRef, uint8_t aTableSelector);
// aTableIndex 0 or 1 (any other value uses table 0).
double ADValueToMicroVolt(uint16_t aADValue, uint8_t aTableIndex);
// Temperature in tenths of a degree Celsius; 1.0 at 20 degC.
double GetSoundVelocityTempFactor(int32_t aTempInTenthDegC);
// Thousands and hundreds digit of the code read as two hex digits (9123 -> 0x91).
int GetSensorKey(float aSensorCode);
double GetSensorDistanceOffset(float aSensorCode);
uint16_t GetSensorADOffset(uint16_t aSamplePoz, bool aFixValue, float aSensorCode);
// Unit index 0 m, 1 mm, 2 ft, 3 in. Result 0..5000; 0 when the sound velocity
// or the temperature factor is unset (zero, negative or not a number).
int32_t DistanceToSampleIndex(uint8_t aDistUnitIndex, double aDistance, double aCorrection, double aSensorCode,
                              double aSoundVelocity, double aTempFactor);

// Sample time of echo maps 1 and 2 in microseconds, on which the index relies.
constexpr double kLongEchoMapSampleTimeInUSec = 97.65625;
constexpr double kShortEchoMapSampleTimeInUSec = 9.765625;
