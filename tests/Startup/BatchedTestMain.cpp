#include "TestSupport/BatchedTest.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The main() of a program that holds several tests (TestSupport/BatchedTest.h):
//   <program> <folder>_<test> [QtTest options]
// runs that one test with the options, as the test's own program would have:
// its first argument, which names the application, is the path that program
// would have had. Without a test name, or with one it does not hold, it lists
// the tests it holds and fails.
namespace {

std::map<std::string, mivo::test::TestMainFunction>& batchedTests()
{
    static std::map<std::string, mivo::test::TestMainFunction> tests;
    return tests;
}

// "/…/tests/Views/tst_sidebarview.cpp" → "Views_tst_sidebarview".
std::string testName(const std::string& sourceFile)
{
    const auto slash = sourceFile.rfind('/');
    const std::string file = sourceFile.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string stem = file.substr(0, file.rfind('.'));
    if (slash == std::string::npos || slash == 0)
        return stem;
    const auto folderStart = sourceFile.rfind('/', slash - 1);
    const auto first = folderStart == std::string::npos ? 0 : folderStart + 1;
    return sourceFile.substr(first, slash - first) + '_' + stem;
}

} // namespace

bool mivo::test::registerBatchedTest(const char* sourceFile, TestMainFunction main)
{
    const auto [at, added] = batchedTests().emplace(testName(sourceFile), main);
    if (!added) {
        std::fprintf(stderr, "two tests are named %s\n", at->first.c_str());
        std::abort();
    }
    return true;
}

int main(int argc, char* argv[])
{
    const auto& tests = batchedTests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        if (argc > 1)
            std::fprintf(stderr, "no test named %s here; ", argv[1]);
        std::fprintf(stderr, "usage: %s <test> [QtTest options], where <test> is one of:\n", argv[0]);
        for (const auto& [name, main] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    self = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + test->first;
    std::vector<char*> arguments { self.data() };
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->second(argc - 1, arguments.data());
}
