// Geometry values of the host: points, rectangles, 2x3 matrices, path
// points and coordinate spaces.
//
// Conventions: lengths are points; y grows downwards. A matrix maps a point
// as a row vector: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Concatenating
// m1 then m2 (m1 applied first) is m1 * m2.
//
// An item's matrix is kept as S(sx, sy) * K(skew) * R(rotation) * T(t):
//  - R(angle) = (cos, -sin, sin, cos): a positive angle turns counter-clockwise
//    on the page (y down), as the host's rotation angle reads;
//  - K(angle) = (1, 0, -tan(angle), 1): a positive skew leans the top edge to
//    the right;
//  - GetRotationAngle, GetXSkewAngle, GetXScale and GetYScale read those
//    four values back from any matrix that is built that way.
#pragma once
#include <cmath>
#include <vector>
#include "HostTypes.h"

class PMPoint {
public:
    PMPoint() = default;
    PMPoint(PMReal x, PMReal y) : fX(x), fY(y) {}
    PMReal X() const { return fX; }
    PMReal Y() const { return fY; }
    void X(PMReal x) { fX = x; }
    void Y(PMReal y) { fY = y; }
    PMPoint operator+(const PMPoint& o) const { return PMPoint(fX + o.fX, fY + o.fY); }
    PMPoint operator-(const PMPoint& o) const { return PMPoint(fX - o.fX, fY - o.fY); }
    bool operator==(const PMPoint& o) const { return fX == o.fX && fY == o.fY; }
    bool operator!=(const PMPoint& o) const { return !(*this == o); }

private:
    PMReal fX = 0, fY = 0;
};

// left, top, right, bottom.
class PMRect {
public:
    PMRect() = default;
    PMRect(PMReal l, PMReal t, PMReal r, PMReal b) : fLeft(l), fTop(t), fRight(r), fBottom(b) {}
    PMRect(const PMPoint& a, const PMPoint& b)
        : fLeft(std::fmin(a.X(), b.X())),
          fTop(std::fmin(a.Y(), b.Y())),
          fRight(std::fmax(a.X(), b.X())),
          fBottom(std::fmax(a.Y(), b.Y())) {}

    PMReal Left() const { return fLeft; }
    PMReal Top() const { return fTop; }
    PMReal Right() const { return fRight; }
    PMReal Bottom() const { return fBottom; }
    void Left(PMReal v) { fLeft = v; }
    void Top(PMReal v) { fTop = v; }
    void Right(PMReal v) { fRight = v; }
    void Bottom(PMReal v) { fBottom = v; }
    PMReal Width() const { return fRight - fLeft; }
    PMReal Height() const { return fBottom - fTop; }
    PMPoint LeftTop() const { return PMPoint(fLeft, fTop); }
    PMPoint RightBottom() const { return PMPoint(fRight, fBottom); }
    PMPoint GetCenter() const { return PMPoint((fLeft + fRight) / 2, (fTop + fBottom) / 2); }
    // The host's point index: 0 left-top, 1 right-top, 2 right-bottom,
    // 3 left-bottom, 4 centre.
    PMPoint GetPoint(int32 index) const;
    bool16 PointIn(const PMPoint& p) const {
        return p.X() >= fLeft && p.X() <= fRight && p.Y() >= fTop && p.Y() <= fBottom;
    }
    bool16 IsEmpty() const { return fRight <= fLeft || fBottom <= fTop; }
    void MoveRel(PMReal dx, PMReal dy) {
        fLeft += dx;
        fRight += dx;
        fTop += dy;
        fBottom += dy;
    }
    // The smallest rectangle holding both.
    PMRect Union(const PMRect& o) const;
    // The overlap; an empty rectangle (0,0,0,0) when there is none.
    PMRect Intersection(const PMRect& o) const;
    bool operator==(const PMRect& o) const {
        return fLeft == o.fLeft && fTop == o.fTop && fRight == o.fRight && fBottom == o.fBottom;
    }
    bool operator!=(const PMRect& o) const { return !(*this == o); }

private:
    PMReal fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
};

class PMMatrix {
public:
    PMMatrix() = default;
    PMMatrix(PMReal a, PMReal b, PMReal c, PMReal d, PMReal tx, PMReal ty)
        : fA(a), fB(b), fC(c), fD(d), fTx(tx), fTy(ty) {}

    PMReal A() const { return fA; }
    PMReal B() const { return fB; }
    PMReal C() const { return fC; }
    PMReal D() const { return fD; }
    PMReal Tx() const { return fTx; }
    PMReal Ty() const { return fTy; }
    PMPoint GetTranslation() const { return PMPoint(fTx, fTy); }
    void SetTranslation(const PMPoint& t) {
        fTx = t.X();
        fTy = t.Y();
    }

    static PMMatrix Identity() { return PMMatrix(); }
    static PMMatrix Translation(PMReal dx, PMReal dy) { return PMMatrix(1, 0, 0, 1, dx, dy); }
    static PMMatrix Scaling(PMReal sx, PMReal sy) { return PMMatrix(sx, 0, 0, sy, 0, 0); }
    static PMMatrix Rotation(PMReal degrees);
    static PMMatrix Skewing(PMReal degrees);

    PMPoint Transform(const PMPoint& p) const {
        return PMPoint(fA * p.X() + fC * p.Y() + fTx, fB * p.X() + fD * p.Y() + fTy);
    }
    PMPoint TransformVector(const PMPoint& p) const {
        return PMPoint(fA * p.X() + fC * p.Y(), fB * p.X() + fD * p.Y());
    }
    // The bounding box of the transformed rectangle.
    PMRect TransformRect(const PMRect& r) const;
    // this, then o.
    PMMatrix operator*(const PMMatrix& o) const;
    PMReal Determinant() const { return fA * fD - fB * fC; }
    bool16 IsInvertible() const { return std::fabs(Determinant()) > 1e-12; }
    // The identity for a matrix that cannot be inverted.
    PMMatrix Inverse() const;
    bool16 IsIdentity() const { return fA == 1 && fB == 0 && fC == 0 && fD == 1 && fTx == 0 && fTy == 0; }

    // The decomposition described at the top of this file.
    PMReal GetRotationAngle() const;  // degrees, (-180, 180]
    PMReal GetXSkewAngle() const;     // degrees, (-90, 90)
    PMReal GetXScale() const;
    PMReal GetYScale() const;
    // Builds S * K * R * T from its parts.
    static PMMatrix Compose(PMReal sx, PMReal sy, PMReal skewDegrees, PMReal rotationDegrees, const PMPoint& t);

    bool operator==(const PMMatrix& o) const {
        return fA == o.fA && fB == o.fB && fC == o.fC && fD == o.fD && fTx == o.fTx && fTy == o.fTy;
    }
    bool operator!=(const PMMatrix& o) const { return !(*this == o); }

private:
    PMReal fA = 1, fB = 0, fC = 0, fD = 1, fTx = 0, fTy = 0;
};

namespace Transform {
// The host's coordinate-space kinds. The document model places every
// transformation about the given reference point whatever the kind.
enum CoordinateSpaceKind { kPasteboard = 0, kParent = 1, kInner = 2 };

class CoordinateSpace {
public:
    CoordinateSpace() = default;
    CoordinateSpace(int32 kind, const PMMatrix& m) : fKind(kind), fMatrix(m) {}
    int32 GetKind() const { return fKind; }
    const PMMatrix& GetMatrix() const { return fMatrix; }
    static CoordinateSpace Pasteboard() { return CoordinateSpace(kPasteboard, PMMatrix()); }
    static CoordinateSpace Inner() { return CoordinateSpace(kInner, PMMatrix()); }

private:
    int32 fKind = kPasteboard;
    PMMatrix fMatrix;
};
}  // namespace Transform

// A path point: "kL" a straight corner (anchor only); "kCS" a smooth curve
// point and "kCK" a corner curve point, each with the direction points
// before (left) and after (right) the anchor.
enum PMPathPointType { kL = 0, kCS = 1, kCK = 2 };

struct PMPathPoint {
    PMPathPointType type = kL;
    PMPoint anchor;
    PMPoint left;   // direction point towards the previous point (anchor for kL)
    PMPoint right;  // direction point towards the next point (anchor for kL)

    static PMPathPoint Line(const PMPoint& p) { return PMPathPoint{kL, p, p, p}; }
    static PMPathPoint Curve(PMPathPointType t, const PMPoint& left, const PMPoint& anchor, const PMPoint& right) {
        return PMPathPoint{t, anchor, left, right};
    }
    bool operator==(const PMPathPoint& o) const {
        return type == o.type && anchor == o.anchor && left == o.left && right == o.right;
    }
};
typedef std::vector<PMPathPoint> PMPathPointList;
