#pragma once

#include "hostkit/catalog.h"
#include "hostkit/connection.h"

#include <QString>
#include <QStringList>

#include <memory>

// Test databases. SQLite always runs; PostgreSQL runs when KVO_TEST_PG_URL is set and MariaDB
// when KVO_TEST_MARIADB_URL is set (each a connection URL of a database the tests may create
// schemas or databases in, e.g. postgresql://kvo:kvo@localhost:5432/kvotest and
// mariadb://kvo:kvo@localhost:3306/kvotest). Every test gets a database of its own: a temporary
// file on SQLite, a new schema on PostgreSQL, a new database on MariaDB, dropped again when the
// TestDatabase ends.
//
// A Qt Test class runs each test once per engine with:
//     void initTestCase_data() { KvoTest::addEngineRows(); }
//     void someTest() { auto db = KvoTest::open(); QVERIFY(db); ... db->connection ... }
namespace KvoTest {

struct TestDatabase
{
    QString engine;    // "sqlite", "postgresql", "mariadb"
    QString url;       // connection URL of the test's own database (for a second connection)
    std::unique_ptr<KvoPlx800SCtl::HostKit::Connection> connection;
    std::unique_ptr<KvoPlx800SCtl::HostKit::Catalog> catalog;
    ~TestDatabase();
    // Opens another connection to the same database (the caller owns it).
    std::unique_ptr<KvoPlx800SCtl::HostKit::Connection> openSecond() const;

    QString dropStatement;         // run on the admin connection at the end
    QString adminUrl;
    QString tempDir;               // SQLite: removed at the end
};

// Engines configured for this run, "sqlite" first.
QStringList configuredEngines();

// Adds one global data row per configured engine, with a QString column "engine".
void addEngineRows();

// The engine of the running test (the global data row), "sqlite" outside a data-driven run.
QString currentEngine();

// A fresh, empty database on `engine` (the current engine when empty). nullptr, with a QWARN,
// when it cannot be created.
std::unique_ptr<TestDatabase> open(const QString &engine = {});

// Runs SQL and fails the test (returns false) with the driver's error when it fails.
bool exec(KvoPlx800SCtl::HostKit::Connection &connection, const QString &sql);

// SQL whose names are written in brackets: each "[Name]" outside a quoted text or name becomes the
// connection's quoted form of Name, so that one statement text serves every engine.
QString sql(KvoPlx800SCtl::HostKit::Connection &connection, const QString &text);
// exec() of sql(text).
bool run(KvoPlx800SCtl::HostKit::Connection &connection, const QString &text);
// The first field of the first row of a query (names in brackets); invalid without a row.
QVariant cell(KvoPlx800SCtl::HostKit::Connection &connection, const QString &text);
// The rows of a query (names in brackets), each as its fields' texts joined by "|", NULL as "~".
QStringList rows(KvoPlx800SCtl::HostKit::Connection &connection, const QString &text);
// The fields of a table in their order, read afresh; empty when there is no such table.
QStringList fieldNames(KvoPlx800SCtl::HostKit::Catalog &catalog, const QString &table);
bool tableExists(KvoPlx800SCtl::HostKit::Catalog &catalog, const QString &table);

// Records that a test ran on an engine; the test script totals these per engine.
void tally(const QString &engine);

} // namespace KvoTest
