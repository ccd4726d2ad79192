#pragma once
// The sample environment prop models (EnvPropsGen.cpp).
#include <string>
#include <vector>

// Their files, under the data root ("data/models/town/models/props/...").
const std::vector<std::string>& SampleEnvPropModels();
