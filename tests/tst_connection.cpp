// Connections on real databases: quoting round trips, LIKE escapes, dates, Booleans, transactions,
// locked-record messages, and the URL forms.
#include "hostkit/adotypes.h"
#include "hostkit/connection.h"
#include "hostkit/messagebox.h"
#include "hostkit/recordset.h"
#include "hostkit/serviceshelper.h"
#include "testdatabases.h"

#include <QScopeGuard>
#include <QTest>

using namespace KvoPlx800SCtl::HostKit;

namespace {

const QString kOddTable = QStringLiteral("Odd \"T\" `t` [x] y");
const QString kOddColumn = QStringLiteral("Val \"c\" `c` ]z");

QStringList hostileTexts()
{
    return {
            QStringLiteral("O'Neil's"),
            QStringLiteral("back\\slash"),
            QStringLiteral("trailing\\"),
            QStringLiteral("\\'"),
            QStringLiteral("'); DROP TABLE x; --"),
            QStringLiteral("-- not a comment"),
            QStringLiteral("100% _under_"),
            QStringLiteral("line1\nline2\r\n\ttab"),
            QStringLiteral("\"double\" `back` [br]"),
            QString::fromUtf8("Grüße Ελληνικά 日本語 😀"),
            QString::fromUtf16(u"nul\u0000inside", 11),
            QStringLiteral("\\\\"),
    };
}

// Switches the session to the engine's other way of reading backslashes in literals; false when
// the engine has only one.
bool switchBackslashMode(Connection &c)
{
    QString sql;
    if (c.dialect().engine() == Engine::PostgreSQL)
        sql = QStringLiteral("SET standard_conforming_strings = off");
    else if (c.dialect().engine() == Engine::MariaDB)
        sql = QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')");
    if (sql.isEmpty() || !c.ExecuteSql(sql))
        return false;
    return c.refreshSessionSettings();
}

QStringList column(Connection &c, const QString &sql)
{
    QStringList values;
    auto rs = c.OpenQuery(sql);
    if (!rs)
        return {QStringLiteral("<failed: %1>").arg(c.lastError())};
    for (; !rs->EOF(); rs->MoveNext())
        values << rs->value(0).toString();
    return values;
}

QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString describe(const ConnectionUrl &u)
{
    static const char *engines[] = {"sqlite", "postgresql", "mariadb", "sqlserver"};
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(QLatin1String(engines[int(u.engine)]), u.path, u.host, QString::number(u.port), u.user, u.password,
                 u.database, u.schema, QString::number(u.busyTimeoutMs));
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { KvoTest::addEngineRows(); }

    void hostileTextsRoundTrip()
    {
        auto db = KvoTest::open();
        QVERIFY(db);
        Connection &c = *db->connection;
        QVERIFY(KvoTest::exec(c, QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, %4 %5)")
                                         .arg(c.QuoteName(kOddTable), c.QuoteName("Id"),
                                              c.dialect().columnType(adInteger, 0), c.QuoteName(kOddColumn),
                                              c.dialect().columnType(adVarWChar, 200))));
        const QStringList texts = hostileTexts();
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1 && !switchBackslashMode(c))
                break;
            QVERIFY(KvoTest::exec(c, QLatin1String("DELETE FROM ") + c.QuoteName(kOddTable)));
            for (int i = 0; i < texts.size(); ++i) {
                QVERIFY(KvoTest::exec(c,
                                      QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                                              .arg(c.QuoteName(kOddTable), c.QuoteName("Id"), c.QuoteName(kOddColumn))
                                              .arg(i)
                                              .arg(c.QuoteText(texts.at(i)))));
            }
            QStringList expected = texts;
            expected.replaceInStrings(QString(QChar(0)), QString());
            QCOMPARE(column(c, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(c.QualifiedName(kOddTable, kOddColumn), c.QuoteName(kOddTable),
                                            c.QuoteName("Id"))),
                     expected);
            // Each literal also finds its own row again.
            for (int i = 0; i < texts.size(); ++i) {
                QCOMPARE(column(c, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                           .arg(c.QuoteName("Id"), c.QuoteName(kOddTable), c.QuoteName(kOddColumn),
                                                c.QuoteText(texts.at(i)))),
                         QStringList{QString::number(i)});
            }
        }
    }

    void likeMatchesEscapedWildcardsLiterally_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("matches");
        const QStringList all{"a%b", "axb", "a_b", "a\\b", "aXb"};
        QTest::newRow("escaped percent") << "a\\%b" << QStringList{"a%b"};
        QTest::newRow("escaped underscore") << "a\\_b" << QStringList{"a_b"};
        QTest::newRow("escaped backslash") << "a\\\\b" << QStringList{"a\\b"};
        QTest::newRow("wildcard") << "a_b" << all;
    }
    void likeMatchesEscapedWildcardsLiterally()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, matches);
        auto db = KvoTest::open();
        QVERIFY(db);
        Connection &c = *db->connection;
        QVERIFY(KvoTest::exec(
                c, QStringLiteral("CREATE TABLE t (id INTEGER, v %1)").arg(c.dialect().columnType(adVarWChar, 20))));
        const QStringList values{"a%b", "axb", "a_b", "a\\b", "aXb"};
        for (int i = 0; i < values.size(); ++i)
            QVERIFY(KvoTest::exec(
                    c, QStringLiteral("INSERT INTO t VALUES (%1, %2)").arg(i).arg(c.QuoteText(values.at(i)))));
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1 && !switchBackslashMode(c))
                break;
            const QString sql = QStringLiteral("SELECT v FROM t WHERE v LIKE %1%2 ORDER BY id")
                                        .arg(c.QuoteText(pattern), c.dialect().likeEscapeClause());
            QCOMPARE(column(c, sql), matches);
        }
    }

    void datesRoundTripAndSort()
    {
        auto db = KvoTest::open();
        QVERIFY(db);
        Connection &c = *db->connection;
        QVERIFY(KvoTest::exec(
                c, QStringLiteral("CREATE TABLE t (id INTEGER, d %1)").arg(c.dialect().columnType(adDate, 0))));
        const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        const QList<QDateTime> dates{QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)), zero,
                                     QDateTime(QDate(2024, 2, 29), QTime(9, 0, 0)),
                                     QDateTime(QDate(999, 1, 1), QTime(0, 0))};
        // Year 999 is below MariaDB's DATETIME range; the other engines keep it.
        const int count = c.dialect().engine() == Engine::MariaDB ? 3 : 4;
        for (int i = 0; i < count; ++i)
            QVERIFY(KvoTest::exec(
                    c, QStringLiteral("INSERT INTO t VALUES (%1, %2)").arg(i).arg(c.SqlDateLiteral(dates.at(i)))));

        auto rs = c.OpenQuery(QStringLiteral("SELECT id, d FROM t ORDER BY d"));
        QVERIFY(rs);
        QList<int> order;
        for (; !rs->EOF(); rs->MoveNext()) {
            const int id = rs->value(0).toInt();
            order << id;
            QCOMPARE(asDateTime(rs->value(1)), dates.at(id));
        }
        QCOMPARE(order, count == 4 ? QList<int>({3, 1, 2, 0}) : QList<int>({1, 2, 0}));
        QCOMPARE(column(c, QLatin1String("SELECT id FROM t WHERE d = ") + c.SqlDateLiteral(zero)), QStringList{"1"});
        QCOMPARE(column(c, QLatin1String("SELECT COUNT(*) FROM t WHERE d < ") + c.SqlDateLiteral(dates.at(0))),
                 QStringList{QString::number(count - 1)});
    }

    void booleansCompareWithNotZero()
    {
        auto db = KvoTest::open();
        QVERIFY(db);
        Connection &c = *db->connection;
        QVERIFY(KvoTest::exec(
                c, QStringLiteral("CREATE TABLE t (id INTEGER, b %1)").arg(c.dialect().columnType(adBoolean, 0))));
        QVERIFY(KvoTest::exec(c, QStringLiteral("INSERT INTO t VALUES (1, %1)").arg(c.SqlBooleanValue(true))));
        QVERIFY(KvoTest::exec(c, QStringLiteral("INSERT INTO t VALUES (2, %1)").arg(c.SqlBooleanValue(false))));
        QVERIFY(KvoTest::exec(c, QStringLiteral("INSERT INTO t VALUES (3, NULL)")));
        const QString f = QString::number(c.SqlBooleanValue(false));
        QCOMPARE(column(c, QLatin1String("SELECT id FROM t WHERE b <> ") + f), QStringList{"1"});
        QCOMPARE(column(c, QLatin1String("SELECT id FROM t WHERE b = ") + f), QStringList{"2"});
        QCOMPARE(column(c, QStringLiteral("SELECT b FROM t ORDER BY id")).mid(0, 2), QStringList({"1", "0"}));
    }

    void transactionsCommitAndRollBack()
    {
        auto db = KvoTest::open();
        QVERIFY(db);
        Connection &c = *db->connection;
        QVERIFY(KvoTest::exec(c, QStringLiteral("CREATE TABLE t (id INTEGER)")));
        auto other = db->openSecond();
        QVERIFY(other);

        QVERIFY(c.RollbackTransaction()); // none open: harmless
        QVERIFY(!c.CommitTransaction());
        QVERIFY(c.BeginTransaction());
        QVERIFY(c.inTransaction());
        QVERIFY(!c.BeginTransaction());
        QVERIFY(KvoTest::exec(c, QStringLiteral("INSERT INTO t VALUES (1)")));
        QVERIFY(c.RollbackTransaction());
        QVERIFY(!c.inTransaction());
        QCOMPARE(column(c, QStringLiteral("SELECT COUNT(*) FROM t")), QStringList{"0"});

        QVERIFY(c.BeginTransaction());
        QVERIFY(KvoTest::exec(c, QStringLiteral("INSERT INTO t VALUES (2)")));
        QVERIFY(c.CommitTransaction());
        QCOMPARE(column(*other, QStringLiteral("SELECT id FROM t")), QStringList{"2"});
    }

    void lockedRecordShowsMessage()
    {
        auto db = KvoTest::open();
        QVERIFY(db);
        Connection &holder = *db->connection;
        QVERIFY(KvoTest::exec(holder, QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, v INTEGER)")));
        QVERIFY(KvoTest::exec(holder, QStringLiteral("INSERT INTO t VALUES (1, 0)")));

        const Engine engine = holder.dialect().engine();
        std::unique_ptr<Connection> waiter;
        if (engine == Engine::SQLite) {
            QString error;
            waiter = Connection::open(db->url + QLatin1String("?busy_timeout=100"), &error);
            QVERIFY2(waiter, qPrintable(error));
        } else {
            waiter = db->openSecond();
            QVERIFY(waiter);
            QVERIFY(KvoTest::exec(*waiter, engine == Engine::PostgreSQL
                                                   ? QStringLiteral("SET lock_timeout = '200ms'")
                                                   : QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
        }

        QList<MessageRequest> shown;
        auto previous = ServicesHelper::instance().setMessageHandler([&shown](const MessageRequest &request) {
            shown << request;
            return int(MsgBox::vbOK);
        });
        auto restore = qScopeGuard([&previous] { ServicesHelper::instance().setMessageHandler(previous); });

        QVERIFY(holder.BeginTransaction());
        QVERIFY(KvoTest::exec(holder, QStringLiteral("UPDATE t SET v = 1 WHERE id = 1")));
        const LockedMessage locked = MakeLockedMessage(QStringLiteral("Record locked"), QStringLiteral("Try later"));

        QVERIFY(!waiter->ExecuteSql(QStringLiteral("UPDATE t SET v = 2 WHERE id = 1"), &locked));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("Record locked\n\nTry later"));
        QCOMPARE(shown.at(0).style, int(MsgBox::vbExclamation | MsgBox::vbOKOnly));
        QVERIFY(!waiter->lastError().isEmpty());

        // Without a message the failure is only reported back.
        QVERIFY(!waiter->ExecuteSql(QStringLiteral("UPDATE t SET v = 3 WHERE id = 1")));
        QCOMPARE(shown.size(), 1);
        if (engine == Engine::SQLite) {
            QVERIFY(!waiter->BeginTransaction(&locked));
            QCOMPARE(shown.size(), 2);
            QVERIFY(!waiter->inTransaction());
        }
        QVERIFY(holder.CommitTransaction());
        QVERIFY(waiter->ExecuteSql(QStringLiteral("UPDATE t SET v = 4 WHERE id = 1"), &locked));
        QCOMPARE(waiter->rowsAffected(), 1);
    }

    void otherFailuresShowNoMessage()
    {
        auto db = KvoTest::open();
        QVERIFY(db);
        int shown = 0;
        auto previous = ServicesHelper::instance().setMessageHandler([&shown](const MessageRequest &) {
            ++shown;
            return int(MsgBox::vbOK);
        });
        auto restore = qScopeGuard([&previous] { ServicesHelper::instance().setMessageHandler(previous); });
        const LockedMessage locked = MakeLockedMessage(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(!db->connection->ExecuteSql(QStringLiteral("SELECT * FROM no_such_table"), &locked));
        QVERIFY(!db->connection->lastError().isEmpty());
        QVERIFY(!db->connection->OpenQuery(QStringLiteral("SELECT nonsense FROM")));
        QCOMPARE(shown, 0);
    }

    void pairHelpersAndRowExists()
    {
        auto db = KvoTest::open();
        QVERIFY(db);
        Connection &c = *db->connection;
        QVERIFY(KvoTest::exec(c, QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 %4, %5 INTEGER)")
                                         .arg(c.QuoteName(kOddTable), c.QuoteName("Key Field"), c.QuoteName(kOddColumn),
                                              c.dialect().columnType(adVarWChar, 20), c.QuoteName("n"))));
        QString fields;
        QString values;
        c.AddInsertPair(fields, values, QStringLiteral("Key Field"), QStringLiteral("7"));
        c.AddInsertPair(fields, values, kOddColumn, c.QuoteText(QStringLiteral("it's")));
        c.AddInsertPair(fields, values, QStringLiteral("n"), QString());
        QCOMPARE(values, QStringLiteral("7, %1, NULL").arg(c.QuoteText(QStringLiteral("it's"))));
        QCOMPARE(fields, c.QuoteName("Key Field") + ", " + c.QuoteName(kOddColumn) + ", " + c.QuoteName("n"));
        const qint64 before = c.statementCount();
        QVERIFY(KvoTest::exec(
                c, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.QuoteName(kOddTable), fields, values)));
        QCOMPARE(c.statementCount(), before + 1);
        QCOMPARE(c.rowsAffected(), 1);

        QString set;
        c.AddUpdatePair(set, kOddColumn, QString());
        c.AddUpdatePair(set, QStringLiteral("n"), QStringLiteral("5"));
        QCOMPARE(set, c.QuoteName(kOddColumn) + " = NULL, " + c.QuoteName("n") + " = 5");
        QVERIFY(KvoTest::exec(c, QStringLiteral("UPDATE %1 SET %2").arg(c.QuoteName(kOddTable), set)));
        QCOMPARE(column(c, QStringLiteral("SELECT n FROM %1 WHERE %2 IS NULL")
                                   .arg(c.QuoteName(kOddTable), c.QuoteName(kOddColumn))),
                 QStringList{"5"});

        bool found = false;
        QVERIFY(c.RowExists(kOddTable, QStringLiteral("Key Field"), QStringLiteral("7"), found));
        QVERIFY(found);
        QVERIFY(c.RowExists(kOddTable, QStringLiteral("Key Field"), QStringLiteral("8"), found));
        QVERIFY(!found);
        found = true;
        QVERIFY(!c.RowExists(QStringLiteral("missing"), QStringLiteral("Key Field"), QStringLiteral("7"), found));
        QVERIFY(!found);
    }

    // Pure parsing: it runs with every engine row, which costs nothing.
    void urlParsing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // describe() of the result, or a part of the error
        QTest::newRow("sqlite file") << "sqlite:/tmp/x.db"
                                     << "sqlite|/tmp/x.db||0|||||5000";
        QTest::newRow("sqlite memory") << "sqlite::memory:"
                                       << "sqlite|:memory:||0|||||5000";
        QTest::newRow("sqlite options") << "sqlite:rel/x.db?busy_timeout=250"
                                        << "sqlite|rel/x.db||0|||||250";
        QTest::newRow("sqlite slashes") << "sqlite:///abs/x.db"
                                        << "sqlite|/abs/x.db||0|||||5000";
        QTest::newRow("pg full") << "postgresql://kvo:secret@localhost:5432/kvotest?schema=s1"
                                 << "postgresql||localhost|5432|kvo|secret|kvotest|s1|5000";
        QTest::newRow("pg encoded") << "postgres://u%40x:p%3Aw%2F%40d@db.example/t%20db"
                                    << "postgresql||db.example|0|u@x|p:w/@d|t db||5000";
        QTest::newRow("pg ipv6") << "postgresql://[::1]:5433/db"
                                 << "postgresql||::1|5433|||db||5000";
        QTest::newRow("maria") << "mariadb://root@127.0.0.1/kvotest"
                               << "mariadb||127.0.0.1|0|root||kvotest||5000";
        QTest::newRow("empty") << ""
                               << "empty";
        QTest::newRow("no scheme") << "/tmp/x.db"
                                   << "no scheme";
        QTest::newRow("unknown scheme") << "oracle://h/db"
                                        << "unknown scheme";
        QTest::newRow("no database") << "postgresql://localhost"
                                     << "no database name";
        QTest::newRow("empty database") << "mariadb://localhost/"
                                        << "no database name";
        QTest::newRow("port range") << "postgresql://localhost:99999/db"
                                    << "bad port";
        QTest::newRow("port text") << "postgresql://localhost:pg/db"
                                   << "bad port";
        QTest::newRow("empty port") << "postgresql://localhost:/db"
                                    << "bad port";
        QTest::newRow("no host") << "mariadb:///db"
                                 << "no host";
        QTest::newRow("no slashes") << "mariadb:localhost/db"
                                    << "expected \"//\"";
        QTest::newRow("no file") << "sqlite:"
                                 << "no database file";
        QTest::newRow("bad timeout") << "sqlite:/x.db?busy_timeout=-1"
                                     << "busy_timeout";
        QTest::newRow("schema on maria") << "mariadb://h/db?schema=x"
                                         << "unknown option \"schema\"";
        QTest::newRow("no user") << "postgresql://:pw@h/db"
                                 << "user name";
    }
    void urlParsing()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        ConnectionUrl parsed;
        QString error;
        const bool ok = ConnectionUrl::parse(url, &parsed, &error);
        if (expected.contains(u'|')) {
            QVERIFY2(ok, qPrintable(error));
            QCOMPARE(describe(parsed), expected);
            // Written back and parsed again, it is the same place.
            ConnectionUrl again;
            QVERIFY(ConnectionUrl::parse(parsed.toString(true), &again, &error));
            QCOMPARE(describe(again), expected);
            QVERIFY(parsed.password.isEmpty() || !parsed.toString(false).contains(parsed.password));
        } else {
            QVERIFY(!ok);
            QVERIFY2(error.contains(expected), qPrintable(error));
        }
    }

    void openFailuresAreExplained()
    {
        if (KvoTest::currentEngine() != u"sqlite")
            QSKIP("engine-independent");
        QString error;
        QVERIFY(!Connection::open(QStringLiteral("sqlite:/nonexistent-folder-kvo/x.db"), &error));
        QVERIFY(error.contains(QLatin1String("/nonexistent-folder-kvo/x.db")));
        QVERIFY(!Connection::open(QStringLiteral("postgresql://u:sec%20ret@h:0/db"), &error));
        QVERIFY(!error.contains(QLatin1String("sec")));
        const QString pg = qEnvironmentVariable("KVO_TEST_PG_URL");
        if (!pg.isEmpty()) {
            ConnectionUrl url;
            QVERIFY(ConnectionUrl::parse(pg, &url, &error));
            url.password = QStringLiteral("wrong-password");
            QVERIFY(!Connection::open(url, &error));
            QVERIFY(error.contains(QLatin1String("Cannot open")));
            QVERIFY(!error.contains(QLatin1String("wrong-password")));
        }
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
