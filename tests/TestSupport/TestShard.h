#pragma once

#include <QByteArrayList>
#include <vector>

class QObject;

namespace mivo::test {

// The command line a test runs with: as given, or, when MIVO_TEST_SHARD is
// set to "<k>/<n>", with the names of the k-th of n shares of its test
// functions added, so that CTest can run the shares of a slow test side by
// side, each in a process of its own. Test functions are dealt out in the order
// the class declares them: the first to share 1, the second to share 2, and so
// on. initTestCase() and cleanupTestCase() run in every share.
class ShardArguments {
public:
    ShardArguments(const QObject& test, int argc, char* argv[]);
    ShardArguments(const ShardArguments&) = delete;
    ShardArguments& operator=(const ShardArguments&) = delete;

    // False, with the reason written to the standard error, when the variable
    // does not name a share of this test.
    bool isValid() const { return m_valid; }
    int argc() const { return int(m_arguments.size()) - 1; }
    char** argv() { return m_arguments.data(); }

    // The test functions of `test`, as QtTest finds them, in declaration order.
    static QByteArrayList testFunctions(const QObject& test);

private:
    bool m_valid = true;
    QByteArrayList m_names;
    std::vector<char*> m_arguments;
};

} // namespace mivo::test
