#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/app/run_header.h"
#include "host/testing/harness.h"

namespace {

// The first lines of a run in its log file say what ran where; the capture that tests read
// starts with the run's own lines.
TEST(RunHeader, OpensTheRunInTheLogFileButNotInTheCapture) {
    EXPECT_NE(host::gameVersion(), "unknown") << "the build names the version";
    host::testing::Harness h;
    host::log("first line of the run");
    std::ifstream file(h.dataDir() / "reefguard.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find(std::string(64, '-')), std::string::npos) << lines[0];
    const std::string header = "Reefguard " + std::string(host::gameVersion()) + " on ";
    EXPECT_NE(lines[1].find(header), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("; graphics: none; data folder " + h.dataDir().string()), std::string::npos) << lines[1];
    EXPECT_TRUE(h.logged("first line of the run"));
    for (const std::string& line : h.log()) EXPECT_EQ(line.find(header), std::string::npos) << line;
}

}  // namespace
