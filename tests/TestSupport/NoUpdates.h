#pragma once

#include "Services/UpdateFramework.h"

namespace mivo::test {

// An update framework that never finds an update and never checks on its own;
// it counts the checks asked of it.
struct NoUpdates : UpdateFramework {
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override { }

    int checks = 0;
};

} // namespace mivo::test
