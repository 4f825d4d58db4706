#pragma once

#include "hostkit/dialect.h"

#include <QList>
#include <QString>

#include <optional>

// The reference host: what an application embedding the library brings around it, made of the
// host-kit components. The command-line tool, the demo host, the tests and the benchmarks share
// it; it is not part of the installed library.
namespace KvoHost {

using KvoPlx800SCtl::HostKit::Engine;

// The engine's short name as tally files, data-row names and command lines write it: "sqlite",
// "postgresql", "mariadb", "sqlserver".
QString shortName(Engine engine);
// The engine a short name stands for (case ignored); nothing for an unknown name.
std::optional<Engine> engineNamed(const QString &shortName);

// The URL of the server database in which scratch databases of `engine` are made:
// KVO_TEST_PG_URL for PostgreSQL, KVO_TEST_MARIADB_URL for MariaDB, e.g.
// postgresql://kvo:kvo@localhost:5432/kvotest. Empty when it is not set, and for SQLite, which
// needs no server.
QString serverUrl(Engine engine);

// The engines scratch databases can be made on: SQLite, then each server engine whose URL is set.
QList<Engine> configuredEngines();

// How a scratch database of one run is made on an engine.
struct ScratchSpace
{
    enum Kind { None, File, Schema, Database };
    Kind kind = None;
    QString createOptions; // written after CREATE DATABASE name
};
ScratchSpace scratchSpace(Engine engine);

} // namespace KvoHost
