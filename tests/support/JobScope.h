#pragma once
// The calling thread acts as a printer job while one lives: it holds the port
// and its port calls (and the command library's callbacks it causes) act for
// that job, as a job's worker does.
#include "printer/PortHolder.h"

#include <gtest/gtest.h>

class TestJobScope {
public:
    TestJobScope() : m_acting(&m_key) { EXPECT_TRUE(PortHolder::instance().take(&m_key)) << "the port was held"; }
    ~TestJobScope() { PortHolder::instance().give(&m_key); }
    TestJobScope(const TestJobScope&) = delete;
    TestJobScope& operator=(const TestJobScope&) = delete;
    const void* key() const { return &m_key; }

private:
    int m_key = 0;
    PortActing m_acting;
};
