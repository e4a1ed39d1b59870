#pragma once

// =============================================================================
//  THE OWNER'S CONTACT DATA -- PLACEHOLDERS, TO BE FILLED IN BY THE OWNER.
//
//  Every value below is an example on reserved names (example.com and
//  example.org, a 555 telephone number, a made-up street). Replace them with
//  the product owner's real data before the program is given to users. The
//  About box shows these texts as written and opens the web and mail
//  addresses exactly as written here. Nothing else in the program holds them.
// =============================================================================
namespace OwnerContact {

inline constexpr char StreetAddress[] = "示例市示例路 100 号";  // PLACEHOLDER
inline constexpr char Telephone[] = "+1-202-555-0143";          // PLACEHOLDER
inline constexpr char WebAddress[] = "http://www.example.com";  // PLACEHOLDER
inline constexpr char FirstMail[] = "info@example.com";         // PLACEHOLDER
inline constexpr char SecondMail[] = "help@example.com";        // PLACEHOLDER
inline constexpr char ThirdMail[] = "sales@example.org";        // PLACEHOLDER
// Year range, maker, owner.
inline constexpr char NoticeLine[] = "© 2024-2025 Qorvanta  版权所有：示例公司";  // PLACEHOLDER

}  // namespace OwnerContact
