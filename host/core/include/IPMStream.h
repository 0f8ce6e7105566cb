// Streams that persistent implementations and the host string read and
// write through. Integers are written big-endian; a read past the end gives
// 0 and sets the stream's failure flag, it never reads outside the buffer.
#pragma once
#include <string>
#include <vector>
#include "HostTypes.h"

class IPMStream {
public:
    virtual ~IPMStream() = default;
    virtual bool16 IsReading() const = 0;
    virtual bool16 IsWriting() const { return !IsReading(); }
    virtual void XferByte(uint8& v) = 0;
    void XferBool(bool16& v);
    void XferInt16(int16& v);
    void XferInt32(int32& v);
    void XferInt64(int64& v);
    void XferReal(PMReal& v);
    // Raw bytes, for nested blocks.
    void XferBytes(std::vector<uint8>& bytes, int32 count);
    virtual bool16 AtEnd() const = 0;
    virtual bool16 Failed() const = 0;
};

class MemoryWriteStream : public IPMStream {
public:
    bool16 IsReading() const override { return kFalse; }
    void XferByte(uint8& v) override { fBytes.push_back(v); }
    bool16 AtEnd() const override { return kTrue; }
    bool16 Failed() const override { return kFalse; }
    const std::vector<uint8>& Bytes() const { return fBytes; }

private:
    std::vector<uint8> fBytes;
};

class MemoryReadStream : public IPMStream {
public:
    explicit MemoryReadStream(std::vector<uint8> bytes) : fBytes(std::move(bytes)) {}
    bool16 IsReading() const override { return kTrue; }
    void XferByte(uint8& v) override;
    bool16 AtEnd() const override { return fPos >= fBytes.size(); }
    bool16 Failed() const override { return fFailed; }
    size_t Position() const { return fPos; }

private:
    std::vector<uint8> fBytes;
    size_t fPos = 0;
    bool16 fFailed = kFalse;
};
