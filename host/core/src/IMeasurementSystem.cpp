// The measurement-system service of the session's utilities boss and the
// host's millimetre unit (1 inch = 25.4 mm = 72 points).
#include "IMeasurementSystem.h"
#include "HostRegistration.h"
#include "ObjectModelChanges.h"

namespace {

class MillimetersUnit : public CPMUnknown<IUnitOfMeasure> {
public:
    explicit MillimetersUnit(IPMUnknown* boss) : CPMUnknown<IUnitOfMeasure>(boss) {}
    ClassID GetUnitClass() const override { return kMillimetersBoss; }
    // For example 10 mm gives 720 / 25.4, about 28.35 points; PointsToUnits inverts it, so 36
    // points come back as 12.7 mm.
    PMReal UnitsToPoints(const PMReal& units) const override { return units * 72.0 / 25.4; }
    PMReal PointsToUnits(const PMReal& points) const override { return points * 25.4 / 72.0; }
};

// The units, by position.
const ClassID kUnits[] = {kMillimetersBoss};
// Taken from the table, so the bounds checks, Location's loop and the size of fUnits follow when a
// unit is added to kUnits.
constexpr int32 kUnitCount = static_cast<int32>(sizeof(kUnits) / sizeof(kUnits[0]));

// A unit is made once and given again to every caller, while the object
// model stays as it was (a unit's class added to later is made again).
class MeasurementSystem : public CPMUnknown<IMeasurementSystem> {
public:
    explicit MeasurementSystem(IPMUnknown* boss) : CPMUnknown<IMeasurementSystem>(boss) {}
    ~MeasurementSystem() override { ReleaseUnits(); }
    MeasurementSystem(const MeasurementSystem&) = delete;
    MeasurementSystem& operator=(const MeasurementSystem&) = delete;
    int32 GetNoOfUnits() const override { return kUnitCount; }
    // Gives the position in kUnits, or -1 for a class not listed, which QueryUnitOfMeasure answers
    // with nil.
    int32 Location(const ClassID& unitClass) const override {
        for (int32 i = 0; i < kUnitCount; ++i)
            if (kUnits[i] == unitClass) return i;
        return -1;
    }
    // The caller gets a reference of its own and must release it; the one from CreateInstance
    // stays with the cache until ReleaseUnits.
    IUnitOfMeasure* QueryUnitOfMeasure(int32 location) const override {
        if (location < 0 || location >= kUnitCount) return nil;
        if (fUnitsMadeAt != CountObjectModelChanges()) {
            // Drops the cache's references alone: a unit some caller still holds lives on until
            // that caller releases it.
            ReleaseUnits();
            fUnitsMadeAt = CountObjectModelChanges();
        }
        // A reference to the slot, so that a unit made below is kept; a failed creation leaves nil
        // and the next call tries again.
        IUnitOfMeasure*& unit = fUnits[location];
        if (!unit)
            unit = static_cast<IUnitOfMeasure*>(ObjectModel::Get().CreateInstance(kUnits[location], IID_IUNITOFMEASURE));
        if (unit) unit->AddRef();
        return unit;
    }

private:
    void ReleaseUnits() const {
        for (IUnitOfMeasure*& unit : fUnits) {
            if (unit) unit->Release();
            // Cleared so that a later query makes the unit anew and the destructor does not
            // release it twice.
            unit = nil;
        }
    }
    mutable IUnitOfMeasure* fUnits[kUnitCount] = {};
    mutable uint64 fUnitsMadeAt = 0;
};

void RegisterMeasurementSystem() {
    ObjectModel& om = ObjectModel::Get();
    RegisterHostImpl<MeasurementSystem>(kMeasurementSystemImpl);
    RegisterHostImpl<MillimetersUnit>(kMillimetersUnitImpl);
    om.DeclareClass(BossClassDecl{kMillimetersBoss,
                                  kInvalidClass,
                                  "kMillimetersBoss",
                                  kHostPluginID,
                                  {{IID_IUNITOFMEASURE, kMillimetersUnitImpl}}});
    om.AddIn(kUtilsBoss, kHostPluginID, {{IID_IMEASUREMENTSYSTEM, kMeasurementSystemImpl}});
    om.DefineName("kMillimetersBoss", kMillimetersBoss.Get());
    om.DefineName("IID_IMEASUREMENTSYSTEM", IID_IMEASUREMENTSYSTEM.Get());
    om.DefineName("IID_IUNITOFMEASURE", IID_IUNITOFMEASURE.Get());
}

// The constructor just records the function; it runs in HostModuleRegistrar::RunAll, after
// kUtilsBoss is declared.
const HostModuleRegistrar gRegistrar(&RegisterMeasurementSystem);

}  // namespace
