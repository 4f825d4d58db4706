// Statement text of the dialects and the connection URLs that name an engine. SQL Server has no
// driver here, so its strings are checked only as text; of the other engines only the texts that
// no round trip on a real database shows (tst_connection, tst_tablestructure, tst_catalog run the
// rest).
#include "hostkit/adotypes.h"
#include "hostkit/connection.h"
#include "hostkit/dialect.h"
#include "referencehost/engines.h"

#include <QTest>

using namespace KvoPlx800SCtl::HostKit;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(KvoPlx800SCtl::HostKit::Engine)

namespace {

constexpr Engine SQLite = Engine::SQLite, PG = Engine::PostgreSQL, Maria = Engine::MariaDB, MSSQL = Engine::SQLServer;

// A parsed URL, its parts joined by "|"; each server as host/port, several joined by ",".
QString describe(const ConnectionUrl &u)
{
    QStringList servers;
    for (const ConnectionUrl::Server &s : u.servers)
        servers.append(s.host + u'/' + QString::number(s.port));
    return u"%1|%2|%3|%4|%5|%6|%7|%8"_s.arg(KvoHost::shortName(u.engine), u.path, servers.join(u','), u.user,
                                            u.password, u.database, u.schema, QString::number(u.busyTimeoutMs));
}

// What a row of the texts table asks the dialect for.
enum Kind { Name, Text, Date, Literal, Like, Qualified, Type, SetDefault };

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT

private slots:
    // Names, literals, clauses and type names as written before a connection has told its settings
    // (the engines' defaults).
    void texts_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("expected");
        const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        const QByteArray blob("\x01\xff", 2);
        const struct
        {
            const char *name;
            Engine engine;
            Kind kind;
            QVariant input;
            const char *expected;
        } rows[] = {
                {"name mssql bracket", MSSQL, Name, "a]b[c", "[a]]b[c]"},
                {"name nul dropped", SQLite, Name, QString::fromUtf16(u"a\u0000b", 3), "\"ab\""},
                {"qualified mssql", MSSQL, Qualified, QStringList{"Parts", "Part]Id"}, "[Parts].[Part]]Id]"},
                {"text mssql unicode", MSSQL, Text, "Grüße'", "N'Grüße'''"},
                {"text mssql backslash", MSSQL, Text, "a\\", "N'a\\'"},
                {"date mssql", MSSQL, Date, zero, "CONVERT(DATETIME, '1899-12-30 00:00:00', 120)"},
                {"date invalid", PG, Date, QDateTime(), "NULL"},
                {"date mssql invalid", MSSQL, Date, QDateTime(), "NULL"},
                {"literal null", SQLite, Literal, QVariant(QMetaType(QMetaType::Int)), "NULL"},
                {"literal invalid", SQLite, Literal, QVariant(), "NULL"},
                {"literal double exact", SQLite, Literal, 0.1, "0.10000000000000001"},
                {"literal double large", SQLite, Literal, 1e300, "1.0000000000000001e+300"},
                {"literal nan", SQLite, Literal, std::nan(""), "NULL"},
                {"literal blob sqlite", SQLite, Literal, blob, "X'01ff'"},
                {"literal blob pg", PG, Literal, blob, "decode('01ff', 'hex')"},
                {"type pg char", PG, Type, QVariantList{adChar, 3}, "char(3)"},
                {"type pg blob", PG, Type, QVariantList{adLongVarBinary, 0}, "bytea"},
                {"type maria text", Maria, Type, QVariantList{adVarWChar, 255}, "VARCHAR(255) CHARACTER SET utf8mb4"},
                {"type mssql bool", MSSQL, Type, QVariantList{adBoolean, 0}, "BIT"},
                {"type mssql text", MSSQL, Type, QVariantList{adVarWChar, 50}, "NVARCHAR(50)"},
                {"type mssql memo", MSSQL, Type, QVariantList{adLongVarWChar, 0}, "NVARCHAR(MAX)"},
                {"type unknown", SQLite, Type, QVariantList{9999, 0}, ""},
                {"like mssql", MSSQL, Like, {}, " ESCAPE '\\'"},
                // Table, field, new default: the field's default constraint, whatever its name, is
                // dropped and the new one added.
                {"set default mssql", MSSQL, SetDefault, QStringList{"It's [T]", "Mo'de", "5"},
                 "DECLARE @drop nvarchar(max) = (SELECT N'ALTER TABLE [It''s [T]]] DROP CONSTRAINT ' + "
                 "QUOTENAME(d.name)"
                 " FROM sys.default_constraints d JOIN sys.columns c ON c.object_id = d.parent_object_id"
                 " AND c.column_id = d.parent_column_id WHERE d.parent_object_id = OBJECT_ID(N'[It''s [T]]]')"
                 " AND c.name = N'Mo''de'); IF @drop IS NOT NULL EXEC (@drop)\n"
                 "ALTER TABLE [It's [T]]] ADD DEFAULT 5 FOR [Mo'de]"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.engine << int(r.kind) << r.input << QString::fromUtf8(r.expected);
    }
    void texts()
    {
        QFETCH(Engine, engine);
        QFETCH(int, kind);
        QFETCH(QVariant, input);
        const auto dialect = Dialect::create(engine);
        const QStringList parts = input.toStringList();
        const auto text = [&]() -> QString {
            switch (kind) {
            case Name:
                return dialect->QuoteName(input.toString());
            case Qualified:
                return dialect->QualifiedName(parts.value(0), parts.value(1));
            case Text:
                return dialect->QuoteText(input.toString());
            case Date:
                return dialect->SqlDateLiteral(input.toDateTime());
            case Literal:
                return dialect->literal(input);
            case Type:
                return dialect->columnType(input.toList().value(0).toInt(), input.toList().value(1).toInt());
            case SetDefault:
                return dialect->setDefaultSql(parts.value(0), {parts.value(1), {}, false, parts.value(2)}).join(u'\n');
            default:
                return dialect->likeEscapeClause();
            }
        };
        QTEST(text(), "expected");
    }

    void foldKey_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        const struct
        {
            const char *name;
            Engine engine;
            const char *a, *b;
            bool same;
        } rows[] = {{"maria case", Maria, "Urgent", "uRGENT", true},
                    {"maria trailing space", Maria, "abc  ", "ABC", true},
                    {"maria leading space", Maria, " abc", "abc", false},
                    {"maria accent", Maria, "Bär", "BAR", true},
                    {"maria sharp s", Maria, "ß", "s", true},
                    {"maria different", Maria, "abc", "abd", false},
                    {"sqlite case", SQLite, "abc", "ABC", false},
                    {"pg trailing space", PG, "abc ", "abc", false}};
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.engine << QString::fromUtf8(r.a) << QString::fromUtf8(r.b) << r.same;
    }
    void foldKey()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, a);
        QFETCH(QString, b);
        const auto dialect = Dialect::create(engine);
        QTEST(dialect->foldKey(a) == dialect->foldKey(b), "same");
    }

    // The URL forms of every engine, and what a malformed one is told.
    void urlParsing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // describe() of the result, or a part of the error
        const auto row = [](const char *name, const char *url, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(url) << QString::fromUtf8(expected);
        };
        row("sqlite file", "sqlite:/tmp/x.db", "sqlite|/tmp/x.db||||||5000");
        row("sqlite memory", "sqlite::memory:", "sqlite|:memory:||||||5000");
        row("sqlite options", "sqlite:rel/x.db?busy_timeout=250", "sqlite|rel/x.db||||||250");
        row("sqlite slashes", "sqlite:///abs/x.db", "sqlite|/abs/x.db||||||5000");
        row("pg full", "postgresql://kvo:secret@localhost:5432/kvotest?schema=s1",
            "postgresql||localhost/5432|kvo|secret|kvotest|s1|5000");
        row("pg encoded", "postgres://u%40x:p%3Aw%2F%40d@db.example/t%20db",
            "postgresql||db.example/0|u@x|p:w/@d|t db||5000");
        row("maria", "mariadb://root@127.0.0.1/kvotest", "mariadb||127.0.0.1/0|root||kvotest||5000");
        row("scheme alias in capitals", "MYSQL://h/db", "mariadb||h/0|||db||5000");
        row("pg several hosts", "postgresql://kvo:pw@db1:5441,[fe80::1],10.0.0.3:6000/app?schema=s",
            "postgresql||db1/5441,fe80::1/0,10.0.0.3/6000|kvo|pw|app|s|5000");
        row("ipv6 and ports", "mariadb://[::1]:4401,[::1]/db", "mariadb||::1/4401,::1/0|||db||5000");
        row("empty host in list", "mariadb://h1:1,,h3/db", "no host");
        row("bad port in list", "postgresql://h1:5432,h2:x/db", "bad port \"x\"");
        row("garbage after ipv6", "postgresql://[::1]x,h2/db", "unexpected \"x\"");
        row("unknown scheme", "oracle://h/db", "unknown scheme \"oracle\" (expected sqlite, postgresql or mariadb)");
        row("no database", "postgresql://localhost", "no database name");
        row("port range", "postgresql://localhost:99999/db", "bad port");
        row("no host", "mariadb:///db", "no host");
        row("bad timeout", "sqlite:/x.db?busy_timeout=-1", "busy_timeout");
        row("schema on maria", "mariadb://h/db?schema=x", "unknown option \"schema\"");
    }
    void urlParsing()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        ConnectionUrl parsed;
        QString error;
        const bool ok = ConnectionUrl::parse(url, &parsed, &error);
        if (!expected.contains(u'|')) {
            QVERIFY(!ok);
            QVERIFY2(error.contains(expected), qPrintable(error));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(describe(parsed), expected);
        // Written back and parsed again, it is the same place.
        ConnectionUrl again;
        QVERIFY(ConnectionUrl::parse(parsed.toString(true), &again, &error));
        QCOMPARE(describe(again), expected);
        QVERIFY(parsed.password.isEmpty() || !parsed.toString(false).contains(parsed.password));
    }

    void openFailuresAreExplained()
    {
        QString error;
        QVERIFY(!Connection::open(u"sqlite:/nonexistent-folder-kvo/x.db"_s, &error));
        QVERIFY(error.contains(u"/nonexistent-folder-kvo/x.db"));
        QVERIFY(!Connection::open(u"postgresql://u:sec%20ret@h:0/db"_s, &error));
        QVERIFY(!error.contains(u"sec"));
        const QString pg = qEnvironmentVariable("KVO_TEST_PG_URL");
        if (!pg.isEmpty()) {
            ConnectionUrl url;
            QVERIFY(ConnectionUrl::parse(pg, &url, &error));
            url.password = u"wrong-password"_s;
            QVERIFY(!Connection::open(url, &error) && !error.contains(u"wrong-password"));
        }
    }
};

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
