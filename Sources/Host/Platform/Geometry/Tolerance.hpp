#pragma once
// Tolerances the geometry library's comparisons take.

namespace Geometry {

// The geometry library's tolerance for lengths, metres.
constexpr double EPS = 1e-5;

// Lengths at most this far apart are equal.
struct DistanceTolerance {
    double value = EPS;

    DistanceTolerance() = default;
    explicit DistanceTolerance(double v) : value(v) {}
    double Get() const { return value; }
};

// For unit directions: the sine of the largest angle still taken as no angle.
struct AngleTolerance {
    double value = 1e-6;

    AngleTolerance() = default;
    explicit AngleTolerance(double v) : value(v) {}
    double Get() const { return value; }

    static const AngleTolerance Default;
};

inline const AngleTolerance AngleTolerance::Default{};

}  // namespace Geometry
