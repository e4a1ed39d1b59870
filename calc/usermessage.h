#pragma once
#include <string>

// What the user must be told, as data: the engine never shows anything itself.
enum class MessageIcon { Information, Exclamation, Warning };

struct UserMessage {
    MessageIcon icon = MessageIcon::Information;
    std::string title;
    std::string text;
    bool operator==(const UserMessage&) const = default;
};
