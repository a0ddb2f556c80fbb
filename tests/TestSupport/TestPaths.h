#pragma once

#include <QString>

namespace mivo::test {

// The stand-in helper built alongside the tests.
inline QString standInHelperPath() { return QStringLiteral(MIVO_TEST_HELPER_PATH); }

// The application as the build lays it out, in its bundle folder.
inline QString applicationPath() { return QStringLiteral(MIVO_TEST_APP_PATH); }

} // namespace mivo::test
