// The session's measurement system: the units of measure that the host
// knows, each a boss whose IUnitOfMeasure converts lengths to and from
// points. The service sits on the session's utilities boss:
//   InterfacePtr<IMeasurementSystem> ms(UtilsBoss::QueryUtils<IMeasurementSystem>());
// It exists only while the host runs; without a session there is none.
#pragma once
#include "IPMUnknown.h"

constexpr PMIID IID_IMEASUREMENTSYSTEM = PMIID(0x1203);
constexpr PMIID IID_IUNITOFMEASURE = PMIID(0x7F1201);

// Unit classes.
constexpr ClassID kMillimetersBoss = ClassID(0x1205);

// Implementations of the host (registered under kHostPluginID).
constexpr ImplementationID kMeasurementSystemImpl = ImplementationID(0x7F1201);
constexpr ImplementationID kMillimetersUnitImpl = ImplementationID(0x7F1202);

// One unit of measure. Conversions are exact arithmetic: nothing is
// rounded, and both directions use the same factor.
class IUnitOfMeasure : public IPMUnknown {
public:
    enum { kDefaultIID = 0x7F1201 };
    virtual ClassID GetUnitClass() const = 0;
    virtual PMReal UnitsToPoints(const PMReal& units) const = 0;
    virtual PMReal PointsToUnits(const PMReal& points) const = 0;
};

class IMeasurementSystem : public IPMUnknown {
public:
    enum { kDefaultIID = 0x1203 };
    virtual int32 GetNoOfUnits() const = 0;
    // The position of the unit class in the system's list; -1 when the
    // system has no such unit.
    virtual int32 Location(const ClassID& unitClass) const = 0;
    // The unit at a position, with one reference for the caller; nil for a
    // position outside the list.
    virtual IUnitOfMeasure* QueryUnitOfMeasure(int32 location) const = 0;
};
