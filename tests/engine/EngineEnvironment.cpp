#include "engine/ZORAudioFile.h"

#include <gtest/gtest.h>

namespace {

// What the application does at start-up, before any file is read.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ZORAudioFile::setUpTagLib(); }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace
