/*
 * Swaps TZ for the object's lifetime, calling tzset() after each change so that the C library
 * rereads it.
 */
#pragma once
// A time zone for the process, restored afterwards.
#include <QByteArray>
#include <cstdlib>
#include <ctime>

class ZoneScope {
public:
    explicit ZoneScope(const char* tz) : m_had(std::getenv("TZ") != nullptr), m_old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ZoneScope() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    // Tells an unset TZ from an empty one, which m_old alone cannot.
    bool m_had;
    QByteArray m_old;
};
