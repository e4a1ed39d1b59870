#pragma once
#include <cstdint>
#include <string>
#include <utility>

// What the OS version query reports, in its short form (up to the service
// pack text) and its extended form (the fields after it).
struct OSVersionRecord {
    std::uint32_t MajorVersion = 0;
    std::uint32_t MinorVersion = 0;
    std::uint32_t BuildNumber = 0;
    std::uint32_t PlatformId = 0;  // 0 Win32s, 1 Windows 95/98/ME, 2 NT family
    std::string ServicePack;
    // Extended form only.
    std::uint16_t ServicePackMajor = 0;
    std::uint16_t ServicePackMinor = 0;
    std::uint16_t SuiteMask = 0;
    std::uint8_t ProductType = 0;
};

// Where the records come from: the OS itself, or a test.
class OSVersionProvider {
public:
    virtual ~OSVersionProvider() = default;
    virtual OSVersionRecord ShortRecord() const = 0;
    virtual OSVersionRecord ExtendedRecord() const = 0;
};

// The running system's records. Off Windows there is no such query; the
// record then names no Windows version at all (version 0.0 of the NT family),
// which gives "[Unknown]".
class PlatformVersionProvider : public OSVersionProvider {
public:
    OSVersionRecord ShortRecord() const override;
    OSVersionRecord ExtendedRecord() const override;
};

// Two fixed records, as a test gives them.
class FixedVersionProvider : public OSVersionProvider {
public:
    FixedVersionProvider(OSVersionRecord shortRecord, OSVersionRecord extendedRecord)
        : short_(std::move(shortRecord)), extended_(std::move(extendedRecord))
    {
    }
    OSVersionRecord ShortRecord() const override { return short_; }
    OSVersionRecord ExtendedRecord() const override { return extended_; }

private:
    OSVersionRecord short_;
    OSVersionRecord extended_;
};

// The running Windows version and its display name; everything is worked out
// when the object is made. Only OSName decides anything (the toolbar row).
class OSInfo {
public:
    OSInfo();
    explicit OSInfo(const OSVersionProvider& provider);

    std::string OSName() const;
    std::int32_t OSEnum() const { return index_; }
    std::string OSMajorVersion() const { return std::to_string(major_); }
    std::string OSMinorVersion() const { return std::to_string(minor_); }
    std::string OSBuildNumber() const { return std::to_string(build_); }
    std::int32_t OSProductType() const { return productType_; }

    static constexpr std::int32_t UnknownIndex = 12;

private:
    std::int32_t index_ = 0;
    std::int32_t major_ = 0;
    std::int32_t minor_ = 0;
    std::int32_t build_ = 0;
    std::int32_t productType_ = 0;
};
