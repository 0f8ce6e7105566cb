/*
 * Rectangle and affine matrix arithmetic in which the left factor of a product acts first, as its
 * translation is carried through the right one. Compose builds scale, then skew, then rotation,
 * and the angle and scale getters take a matrix apart on that same order, so a change to the order
 * or to a sign in one must be matched in the others. Angles are in degrees at the interface and
 * radians inside.
 */
#include "PMGeometry.h"

#include <algorithm>

namespace {
constexpr PMReal kPi = 3.14159265358979323846;
PMReal Radians(PMReal degrees) { return degrees * kPi / 180; }
PMReal Degrees(PMReal radians) { return radians * 180 / kPi; }
// Values this close to a whole number of degrees or to 0/1 are snapped, so
// that sums of transformations read back clean.
PMReal Clean(PMReal v) {
    PMReal r = std::round(v);
    // The test for 0 also turns a negative zero into a plain one.
    if (std::fabs(v - r) < 1e-9) return r == 0 ? 0 : r;
    return v;
}
}  // namespace

PMPoint PMRect::GetPoint(int32 index) const {
    switch (index) {
        case 0:
            return PMPoint(fLeft, fTop);
        case 1:
            return PMPoint(fRight, fTop);
        case 2:
            return PMPoint(fRight, fBottom);
        case 3:
            return PMPoint(fLeft, fBottom);
        default:
            return GetCenter();
    }
}

PMRect PMRect::Union(const PMRect& o) const {
    return PMRect(std::min(fLeft, o.fLeft), std::min(fTop, o.fTop), std::max(fRight, o.fRight),
                  std::max(fBottom, o.fBottom));
}

PMRect PMRect::Intersection(const PMRect& o) const {
    PMRect r(std::max(fLeft, o.fLeft), std::max(fTop, o.fTop), std::min(fRight, o.fRight),
             std::min(fBottom, o.fBottom));
    // Rectangles that only touch pass: spans 0 to 10 and 10 to 20 give a zero-width result at 10.
    if (r.fRight < r.fLeft || r.fBottom < r.fTop) return PMRect();
    return r;
}

PMMatrix PMMatrix::Rotation(PMReal degrees) {
    PMReal r = Radians(degrees);
    PMReal c = Clean(std::cos(r)), s = Clean(std::sin(r));
    return PMMatrix(c, -s, s, c, 0, 0);
}

PMMatrix PMMatrix::Skewing(PMReal degrees) { return PMMatrix(1, 0, -std::tan(Radians(degrees)), 1, 0, 0); }

PMRect PMMatrix::TransformRect(const PMRect& r) const {
    // All four corners are needed, since a rotation can make any of them the extreme; the result
    // is the bounding box, so a unit square turned 45 degrees comes out about 1.414 wide.
    PMPoint p[4] = {Transform(r.GetPoint(0)), Transform(r.GetPoint(1)), Transform(r.GetPoint(2)),
                    Transform(r.GetPoint(3))};
    PMReal l = p[0].X(), t = p[0].Y(), rr = p[0].X(), b = p[0].Y();
    for (const PMPoint& q : p) {
        l = std::min(l, q.X());
        rr = std::max(rr, q.X());
        t = std::min(t, q.Y());
        b = std::max(b, q.Y());
    }
    return PMRect(l, t, rr, b);
}

PMMatrix PMMatrix::operator*(const PMMatrix& o) const {
    return PMMatrix(fA * o.fA + fB * o.fC, fA * o.fB + fB * o.fD, fC * o.fA + fD * o.fC, fC * o.fB + fD * o.fD,
                    fTx * o.fA + fTy * o.fC + o.fTx, fTx * o.fB + fTy * o.fD + o.fTy);
}

PMMatrix PMMatrix::Inverse() const {
    PMReal det = Determinant();
    // The limit is absolute: a uniform scale of 1e-7 has determinant 1e-14 and gets the default
    // matrix.
    if (std::fabs(det) <= 1e-12) return PMMatrix();
    PMReal a = fD / det, b = -fB / det, c = -fC / det, d = fA / det;
    return PMMatrix(a, b, c, d, -(fTx * a + fTy * c), -(fTx * b + fTy * d));
}

PMReal PMMatrix::GetRotationAngle() const {
    if (fA == 0 && fB == 0) return 0;
    PMReal angle = Degrees(std::atan2(-fB, fA));
    angle = Clean(angle * 1e6) / 1e6;
    // Keeps the result above -180 and up to 180.
    if (angle <= -180) angle += 360;
    return Clean(angle) == 0 ? 0 : angle;
}

PMReal PMMatrix::GetXScale() const { return std::sqrt(fA * fA + fB * fB); }

PMReal PMMatrix::GetYScale() const {
    PMReal sx = GetXScale();
    if (sx == 0) return 0;
    // A mirrored matrix shows its sign here, as the X scale is never negative: scaling by (-1, 1)
    // reads back as rotation 180, X scale 1, Y scale -1.
    return Determinant() / sx;
}

PMReal PMMatrix::GetXSkewAngle() const {
    PMReal sx = GetXScale(), sy = GetYScale();
    if (sx == 0 || sy == 0) return 0;
    PMReal r = Radians(GetRotationAngle());
    // Turning the second row back by the rotation leaves -tan(skew) times the Y scale.
    PMReal k = (fC * std::cos(r) - fD * std::sin(r)) / sy;  // = -tan(skew)
    PMReal angle = Degrees(std::atan(-k));
    angle = Clean(angle * 1e6) / 1e6;
    return angle == 0 ? 0 : angle;
}

PMMatrix PMMatrix::Compose(PMReal sx, PMReal sy, PMReal skewDegrees, PMReal rotationDegrees, const PMPoint& t) {
    PMMatrix m = Scaling(sx, sy) * Skewing(skewDegrees) * Rotation(rotationDegrees);
    // Set last, so that the translation is neither scaled nor turned.
    m.SetTranslation(t);
    return m;
}
