#pragma once
#include <string>

// Protocol.dat beside the program records that the user accepted the
// end-user agreement.
inline constexpr const char* AgreementMarkerFileName = "Protocol.dat";

enum class AgreementMarkerState {
    Missing,  // no regular file at the path: the agreement is still to be shown
    Valid,    // the first field reads "接受"
    Invalid,  // anything else, including an empty or unreadable file
};

AgreementMarkerState ReadAgreementMarker(const std::string& folder);
// Removes the marker; a directory of that name is never touched. True when
// a file was removed.
bool DeleteAgreementMarker(const std::string& folder);
// Replaces any earlier content by the one accepted line. True when all of it
// reached the disk; otherwise the earlier state stays (no file, or the old
// one), and nothing but a regular file is ever replaced.
bool WriteAgreementMarker(const std::string& folder);
