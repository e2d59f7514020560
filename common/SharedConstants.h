#pragma once

// Values a deliverable and its caller must share: the caller constants of the tokens, the
// time marker, the key text of the character-shift cipher. Each is the built-in default of a
// setting of the same name, so an installation can replace it on both sides at once.

#include <QString>

namespace common::shared {

// Caller constant of the download library's token (56 characters).
inline constexpr const char* kDownloadCallerConstant = "97b9VkRT6WPAiJaTrtcocmahjyGTWSaJwewiicxsStg3q6vFSH9v2eY6";
// Caller constant of the main client's token (76 characters).
inline constexpr const char* kClientCallerConstant =
    "wX5u7kzrQQhLSwkdZpsFZyZTHovo6giTVVsKqEJCWUeqU7ZhG6YaYUuDjdyGBVmo6eb5uMair3A6";
// Caller constant of the test library's token (56 characters).
inline constexpr const char* kTestCallerConstant = "noceU3qdgtDWvxtzgDU3rdbuirftTYSu9CePJE7edmBFG4isUFGRQ3wy";
// Caller constant of the assistant library's token (56 characters).
inline constexpr const char* kAssistantCallerConstant = "RRQ9RnjuIwsaBQWXD88uHm5OV8o4VmW4KKV3tCPvDWIwcPn9IZn6o23w";
// The caller value a host of the assistant writes to its DL and puts inside the token (25
// characters).
inline constexpr const char* kAssistantCallerValue = "xOi4sCl7rjIKHR3z8UaVIus0M";
// Caller constant of the second line's token, shared with every host that starts it (50
// characters).
inline constexpr const char* kSecondLineCallerConstant = "A1CTT0EMHWH3yVwnoaUwxVumwpjSf1ao7HAqVL4fX6NEt6TnO6";
// The caller name a host of the second line writes to its nl and puts inside the token (25
// characters).
inline constexpr const char* kSecondLineCallerName = "ZbQ7hUw2LmX9rTe4KcVy1NpDs";
// Caller constants of the resource libraries' tokens: the test list (79 characters), one
// test's pack (65), the community classes (52), the music (67) and one book (64).
inline constexpr const char* kTestListCallerConstant =
    "5Ofd3HgULKKVecRHKDBX1l62KqCqhy1XEBeEGDGBHmEdtygYYTHqFCHzFTXV4wjfqoRS7h6XAK8r46v";
inline constexpr const char* kTestPackCallerConstant = "7TAb78cyQ2F1iRxLuCmd23820mxsqD5QnSgG0JGc5p9oL8p7lUBLExLU8uVqZ75gP";
inline constexpr const char* kCommunityCallerConstant = "Yem8KSS4lo9LagJPzaLSgbreGlRactJR8SLHNgjGX6AQz4PkXTth";
inline constexpr const char* kMusicCallerConstant = "4MrNVMsZ5fliQUAEe3WBOVKL17MVJoRemM27WtWchcgA74VgC6laNQoZlFT9bOSrTG8";
inline constexpr const char* kBookCallerConstant = "eEYk3vgxSlRuIUrP96V9gQKmmA8GkVIB46DXhkVig73uJK3MqsPKUkdN39RKbPkl";
// The five characters that stand for the blank of the time in the main client's token.
inline constexpr const char* kClientTimeMarker = "rDJiJ";
// Access constant that the language wrapper hands to the language library with every request
// (35 characters).
inline constexpr const char* kLanguageAccessConstant = "6fp1zxpNg5ie6bliUvJAz3D7IlVC89hRPVJ";

// A download's poller gives up after this many ticks of its state timer. How long that is
// depends on the timer's interval in each program: 15 minutes at 100 ms, 75 minutes at 500 ms.
inline constexpr int kDownloadTickLimit = 9000;

// The port the stand-in service listens on by default, and so the port of every built-in
// address of the service.
inline constexpr quint16 kServicePort = 8123;
// The built-in base of the service's sites: the stand-in service on loopback.
inline QString loopbackServiceSite() { return QStringLiteral("http://127.0.0.1:%1").arg(kServicePort); }

// Setting names under which an installation may replace the defaults above.
inline constexpr const char* kDownloadCallerConstantKey = "Tokens/DownloadCallerConstant";
inline constexpr const char* kClientCallerConstantKey = "Tokens/ClientCallerConstant";
inline constexpr const char* kTestCallerConstantKey = "Tokens/TestCallerConstant";
inline constexpr const char* kClientTimeMarkerKey = "Tokens/ClientTimeMarker";
inline constexpr const char* kAssistantCallerConstantKey = "Tokens/AssistantCallerConstant";
inline constexpr const char* kAssistantCallerValueKey = "Tokens/AssistantCallerValue";
inline constexpr const char* kShiftCipherKeyKey = "Cipher/ShiftKey";
inline constexpr const char* kSecondLineCallerConstantKey = "Tokens/SecondLineCallerConstant";
inline constexpr const char* kSecondLineCallerNameKey = "Tokens/SecondLineCallerName";
inline constexpr const char* kTestListCallerConstantKey = "Tokens/TestListCallerConstant";
inline constexpr const char* kTestPackCallerConstantKey = "Tokens/TestPackCallerConstant";
inline constexpr const char* kCommunityCallerConstantKey = "Tokens/CommunityCallerConstant";
inline constexpr const char* kMusicCallerConstantKey = "Tokens/MusicCallerConstant";
inline constexpr const char* kBookCallerConstantKey = "Tokens/BookCallerConstant";
inline constexpr const char* kLanguageAccessConstantKey = "Tokens/LanguageAccessConstant";

// The value of a shared constant: the setting when present, else the built-in default.
QString value(const char* key, const char* builtIn);
inline QString downloadCallerConstant() { return value(kDownloadCallerConstantKey, kDownloadCallerConstant); }
inline QString clientCallerConstant() { return value(kClientCallerConstantKey, kClientCallerConstant); }
inline QString testCallerConstant() { return value(kTestCallerConstantKey, kTestCallerConstant); }
inline QString clientTimeMarker() { return value(kClientTimeMarkerKey, kClientTimeMarker); }
inline QString assistantCallerConstant() { return value(kAssistantCallerConstantKey, kAssistantCallerConstant); }
inline QString assistantCallerValue() { return value(kAssistantCallerValueKey, kAssistantCallerValue); }
inline QString secondLineCallerConstant() { return value(kSecondLineCallerConstantKey, kSecondLineCallerConstant); }
inline QString secondLineCallerName() { return value(kSecondLineCallerNameKey, kSecondLineCallerName); }
inline QString testListCallerConstant() { return value(kTestListCallerConstantKey, kTestListCallerConstant); }
inline QString testPackCallerConstant() { return value(kTestPackCallerConstantKey, kTestPackCallerConstant); }
inline QString communityCallerConstant() { return value(kCommunityCallerConstantKey, kCommunityCallerConstant); }
inline QString musicCallerConstant() { return value(kMusicCallerConstantKey, kMusicCallerConstant); }
inline QString bookCallerConstant() { return value(kBookCallerConstantKey, kBookCallerConstant); }
inline QString languageAccessConstant() { return value(kLanguageAccessConstantKey, kLanguageAccessConstant); }

} // namespace common::shared
