#pragma once

#include "common/SharedConstants.h"

// What a caller of the language library needs: its class, and the access text every request
// carries as the proof that the caller is one of the system's own libraries. The text is shared
// with its callers (common/SharedConstants.h) and is the built-in default of a setting, so an
// installation can replace it on both sides at once.
namespace outside::language {

inline constexpr const char* kProgId = "QEML.DLL_LANGCLS";
inline constexpr const char* kFileName = "QEML2010.dll";

// 35 characters.
inline constexpr const char* kAccessConstant = common::shared::kLanguageAccessConstant;
inline constexpr const char* kAccessConstantKey = common::shared::kLanguageAccessConstantKey;

} // namespace outside::language
