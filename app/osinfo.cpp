/*
 * Turns a version record of the operating system into an index into a table of display names,
 * together with the version numbers. The OSInfo constructor takes the records from a provider and
 * does all the work; the accessors only read the result. The provider for the running system asks
 * Windows where there is one, and elsewhere returns a fixed record that matches no name.
 */
#include "app/osinfo.h"

#include <array>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The position is the index that OSInfo works out, so the order must not change, and the last
// entry must stay at UnknownIndex, 12.
constexpr std::array<const char*, 13> Names = {
    "Win32s",
    "Windows '95",
    "Windows '95 OSR 2",
    "Windows '98",
    "Windows '98 Release 2",
    "Windows ME",
    "Windows NT 3.0",
    "Windows NT 3.1",
    "Windows NT 3.5",
    "Windows NT 4.0",
    "Windows 2000",
    "Windows XP",
    "[Unknown]",
};

constexpr std::uint32_t PlatformWin9x = 1;
constexpr std::uint32_t PlatformNT = 2;

}  // namespace

#ifdef _WIN32

// GetVersionEx is deprecated, but it is exactly the query whose answer the
// toolbar's choice was made for.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif

OSVersionRecord PlatformVersionProvider::ShortRecord() const
{
    OSVERSIONINFOA info{};
    // Windows reads the size to learn which form of the structure it is to fill, so it must be set
    // before the call.
    info.dwOSVersionInfoSize = sizeof info;
    OSVersionRecord record;
    // On failure the record stays at its defaults, with platform 0.
    if (!GetVersionExA(&info))
        return record;
    record.MajorVersion = info.dwMajorVersion;
    record.MinorVersion = info.dwMinorVersion;
    record.BuildNumber = info.dwBuildNumber;
    record.PlatformId = info.dwPlatformId;
    record.ServicePack = info.szCSDVersion;
    return record;
}

OSVersionRecord PlatformVersionProvider::ExtendedRecord() const
{
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    OSVersionRecord record;
    // The extended structure begins with the fields of the short one, which is what makes the cast
    // work; the size tells the two apart.
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)))
        return record;
    record.MajorVersion = info.dwMajorVersion;
    record.MinorVersion = info.dwMinorVersion;
    record.BuildNumber = info.dwBuildNumber;
    record.PlatformId = info.dwPlatformId;
    record.ServicePack = info.szCSDVersion;
    record.ServicePackMajor = info.wServicePackMajor;
    record.ServicePackMinor = info.wServicePackMinor;
    record.SuiteMask = info.wSuiteMask;
    record.ProductType = info.wProductType;
    return record;
}

#if defined(_MSC_VER)
#pragma warning(pop)
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#else

OSVersionRecord PlatformVersionProvider::ShortRecord() const
{
    OSVersionRecord record;
    // Version 0.0 misses the test for major version 5 and matches no NT case, so the index stays
    // at UnknownIndex.
    record.PlatformId = PlatformNT;
    return record;
}

OSVersionRecord PlatformVersionProvider::ExtendedRecord() const
{
    return ShortRecord();
}

#endif

// The temporary provider lives long enough, as the other constructor uses it only while running
// and keeps no reference.
OSInfo::OSInfo() : OSInfo(PlatformVersionProvider()) {}

OSInfo::OSInfo(const OSVersionProvider& provider)
{
    const OSVersionRecord shortRecord = provider.ShortRecord();

    if (shortRecord.PlatformId == PlatformNT && shortRecord.MajorVersion >= 5) {
        // Only the minor version is looked at from here on, so 6.0 and 6.1
        // come out as 2000 and XP; the toolbar rows were drawn for those.
        if (shortRecord.MinorVersion == 0)
            index_ = 10;
        else if (shortRecord.MinorVersion == 1)
            index_ = 11;
        else
            index_ = UnknownIndex;
        // The name is already settled from the short record; this one supplies the numbers and the
        // product type. The build number is taken whole here, not cut to its low word as below.
        const OSVersionRecord extended = provider.ExtendedRecord();
        major_ = static_cast<std::int32_t>(extended.MajorVersion);
        minor_ = static_cast<std::int32_t>(extended.MinorVersion);
        build_ = static_cast<std::int32_t>(extended.BuildNumber);
        productType_ = extended.ProductType;
        return;
    }

    major_ = static_cast<std::int32_t>(shortRecord.MajorVersion);
    minor_ = static_cast<std::int32_t>(shortRecord.MinorVersion);
    productType_ = 0;
    // Stands for any version that no case below recognises.
    index_ = UnknownIndex;
    switch (shortRecord.PlatformId) {
    case PlatformWin9x:
        // The high word repeats major and minor version; the build is the low
        // word, read as signed.
        build_ = static_cast<std::int16_t>(shortRecord.BuildNumber & 0xFFFFu);
        if (major_ == 4 && minor_ == 0)
            index_ = build_ == 950 ? 1 : 2;
        else if (major_ == 4 && minor_ == 10)
            index_ = build_ == 1998 ? 3 : 4;
        else if (major_ >= 4 && minor_ > 10)
            index_ = 5;
        break;
    case PlatformNT:
        build_ = static_cast<std::int32_t>(shortRecord.BuildNumber & 0xFFFFu);
        if (major_ == 3 && minor_ == 0)
            index_ = 6;
        else if (major_ == 3 && minor_ == 1)
            index_ = 7;
        else if (major_ == 4)
            index_ = 9;
        break;
    // Platform 0 and any unlisted platform end here, with the build number unmasked.
    default:
        build_ = static_cast<std::int32_t>(shortRecord.BuildNumber);
        index_ = 0;
        break;
    }
}

std::string OSInfo::OSName() const
{
    // No range check is needed: the constructor assigns only values from 0 to 12.
    return Names[static_cast<std::size_t>(index_)];
}
