// Basic value types of the headless host: numbers, IDs, error codes.
#pragma once
#include <cstdint>
#include <functional>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef int16 bool16;
typedef double PMReal;
typedef uint16 UTF16TextChar;
typedef uint32 UTF32TextChar;
typedef int32 ErrorCode;

enum : ErrorCode { kSuccess = 0, kFailure = 1, kCancel = 2 };

#ifndef kTrue
#define kTrue 1
#define kFalse 0
#endif
#ifndef nil
#define nil nullptr
#endif

// A 32-bit identifier in one ID space. The spaces (classes, interfaces,
// implementations, actions, widgets, plug-ins) are distinct types, so one
// number cannot be passed where another space's ID is expected.
template <class Tag>
class IDType {
public:
    constexpr IDType() : fValue(0) {}
    constexpr explicit IDType(uint32 v) : fValue(v) {}
    constexpr uint32 Get() const { return fValue; }
    constexpr bool IsValid() const { return fValue != 0; }
    constexpr bool operator==(IDType o) const { return fValue == o.fValue; }
    constexpr bool operator!=(IDType o) const { return fValue != o.fValue; }
    constexpr bool operator<(IDType o) const { return fValue < o.fValue; }

private:
    uint32 fValue;
};

struct ClassID_tag {};
struct PMIID_tag {};
struct ImplementationID_tag {};
struct PluginID_tag {};
struct ActionID_tag {};
struct WidgetID_tag {};
struct UID_tag {};

typedef IDType<ClassID_tag> ClassID;
typedef IDType<PMIID_tag> PMIID;
typedef IDType<ImplementationID_tag> ImplementationID;
typedef IDType<PluginID_tag> PluginID;
typedef IDType<ActionID_tag> ActionID;
typedef IDType<WidgetID_tag> WidgetID;

constexpr ClassID kInvalidClass = ClassID(0);
constexpr PMIID kInvalidInterfaceID = PMIID(0);
constexpr ImplementationID kInvalidImpl = ImplementationID(0);

namespace std {
template <class Tag>
struct hash<IDType<Tag>> {
    size_t operator()(IDType<Tag> id) const noexcept { return std::hash<uint32>()(id.Get()); }
};
}  // namespace std
