#pragma once

// What a caller of the language library needs: its class, and the access text every request
// carries as the proof that the caller is one of the system's own libraries. The text is the
// built-in default of a setting of the same name, so an installation can replace it on both
// sides at once.
namespace outside::language {

inline constexpr const char* kProgId = "QEML.DLL_LANGCLS";
inline constexpr const char* kFileName = "QEML2010.dll";

// 35 characters.
inline constexpr const char* kAccessConstant = "Lq7mZc3RtV9wXk2PbN5hJd8sFg4yTe6uWaC";
inline constexpr const char* kAccessConstantKey = "Tokens/LanguageAccessConstant";

} // namespace outside::language
