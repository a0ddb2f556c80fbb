/*
 * Builds the argument vector a QtTest object runs with, narrowed to one share of its test
 * functions when MIVO_TEST_SHARD holds "k/n". testFunctions() lists the functions QtTest would
 * run, in declaration order, and the constructor deals every n-th of them, from the k-th on, into
 * this share. Their names are then appended to a copy of argv. A malformed value, or one naming an
 * empty share, clears the valid flag. The vector always ends in a null pointer, which argc()
 * leaves out of its count.
 */
#include "TestSupport/TestShard.h"

#include <QMetaMethod>
#include <QObject>
#include <QRegularExpression>
#include <cstdio>

namespace mivo::test {

QByteArrayList ShardArguments::testFunctions(const QObject& test)
{
    // QtTest runs every private slot without parameters or result, apart from
    // the data functions and the four it calls around the others.
    static const QByteArrayList notTests { "initTestCase", "cleanupTestCase", "init", "cleanup" };
    QByteArrayList names;
    const QMetaObject* meta = test.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || method.returnMetaType() != QMetaType::fromType<void>())
            continue;
        const QByteArray name = method.name();
        if (!name.endsWith("_data") && !notTests.contains(name))
            names << name;
    }
    return names;
}

ShardArguments::ShardArguments(const QObject& test, int argc, char* argv[])
    : m_arguments(argv, argv + argc)
{
    const QByteArray shard = qgetenv("MIVO_TEST_SHARD");
    if (!shard.isEmpty()) {
        static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]*)/([1-9][0-9]*)$"));
        const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(shard));
        const QByteArrayList functions = testFunctions(test);
        // A value that does not match, such as "0/3" or "2", yields 0 and 0, so it fails the range
        // check below.
        const int index = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int count = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (index >= 1 && index <= count) {
            // For "2/3" over seven functions, i takes 1 and then 4, and stops at 7, so this share
            // gets the second and fifth functions.
            for (qsizetype i = index - 1; i < functions.size(); i += count)
                m_names << functions.at(i);
        }
        // Without names, QtTest would run every function.
        if (m_names.isEmpty()) {
            std::fprintf(stderr, "MIVO_TEST_SHARD=%s names no share of the %lld test functions of %s\n",
                shard.constData(), static_cast<long long>(functions.size()), test.metaObject()->className());
            m_valid = false;
        }
        // These pointers point into m_names, so a copy of the object would carry pointers into the
        // source's names.
        for (QByteArray& name : m_names)
            m_arguments.push_back(name.data());
    }
    m_arguments.push_back(nullptr);
}

} // namespace mivo::test
