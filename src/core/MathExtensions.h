#pragma once
// Small numeric helpers shared by the game's tuning code.

namespace heave::MathExtensions {

/// `value` rounded to the nearest multiple of `interval`, ties to the even multiple (2.5 -> 2 for
/// interval 1). An interval of 0 leaves the value as it is.
double Round(double value, float interval);
float Round(float value, float interval);

/// True when a and b differ by less than a millionth of the larger one (or by a hair near zero).
bool Approximately(float a, float b);

float Clamp01(float v);
float Clamp(float v, float min, float max);
int Clamp(int v, int min, int max);
float ClampMax(float v, float max);
int ClampMax(int v, int max);
float ClampMin(float v, float min);
int ClampMin(int v, int min);

/// Maps `v` from [a, b] onto [c, d], not clamped.
float Map(float v, float a, float b, float c, float d);
/// Integer form: the ratio is an integer division, so only whole spans move the result; 0 when b == a.
int Map(int v, int a, int b, int c, int d);

/// 1 when `v` > `compare`, else 0.
float Step(float v, float compare);

}  // namespace heave::MathExtensions
