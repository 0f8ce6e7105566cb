// TGeneric: transformations of one page item, and running a script.
#include "TGeneric.h"

#include "PageItems.h"
#include "ScriptRunner.h"

// Wraps the one item in a list for the host's geometry call, as Scale, Skew and Resize do, and
// flips the sign: 30 degrees reach the host as -30.
void TGeneric::Rotate(const UIDRef& item, const PMPoint& reference, PMReal degrees) {
    HostGeometry::Rotate(UIDList(item), reference, -degrees);
}

// The document model places every transformation about the reference
// point, whatever the coordinate space.
void TGeneric::Rotate(const UIDRef& item, const PMPoint& reference, PMReal degrees, const Transform::CoordinateSpace&) {
    // Goes through the overload above, so the angle is negated once; negating it here too would
    // cancel the turn.
    Rotate(item, reference, degrees);
}

void TGeneric::Scale(const UIDRef& item, const PMPoint& reference, PMReal xFactor, PMReal yFactor) {
    HostGeometry::Scale(UIDList(item), reference, xFactor, yFactor);
}

void TGeneric::Skew(const UIDRef& item, const PMPoint& reference, PMReal degrees) {
    HostGeometry::Skew(UIDList(item), reference, -degrees);
}

void TGeneric::Resize(const UIDRef& item, const PMPoint& reference, PMReal width, PMReal height) {
    HostGeometry::Resize(UIDList(item), reference, width, height);
}

bool TGeneric::RunScript(const IDFile& script, PMString* errorText) {
    // Cleared before any check, so success leaves the text empty and a failure message never
    // follows older text. A nil errorText is allowed.
    if (errorText) errorText->Clear();
    // A folder is refused like a missing file, before the script runner is called.
    if (!FileUtils::DoesFileExist(script) || FileUtils::IsDirectory(script)) {
        if (errorText) errorText->Append("No script to execute");
        return false;
    }
    if (HostScripts::RunScript(script) != kSuccess) {
        if (errorText) errorText->Append("Script failed to run.");
        return false;
    }
    return true;
}
