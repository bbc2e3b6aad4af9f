#pragma once
// Project settings of the maker framework, read by build tooling only; the running game never reads it.

#include <string>

#include "platform/base/Json.h"

namespace heave {

struct VornProjectConfig {
    static constexpr const char* ResourcesPath = "CommonActionsConfig";
    static constexpr const char* ConfigPath = "Assets/Resources/CommonActionsConfig.asset";

    std::string CompanyName = "vornlabs";
    std::string ProjectName;
    std::string AndroidBuildTargetName = "android";
    std::string IosBuildTargetName = "ios";
    std::string ProjectVersion = "0.0.1";
    int IosBuildNumberOffset = 0;
    int AndroidBuildNumberOffset = 0;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(VornProjectConfig, CompanyName, ProjectName,
                                                AndroidBuildTargetName, IosBuildTargetName, ProjectVersion,
                                                IosBuildNumberOffset, AndroidBuildNumberOffset)

}  // namespace heave
