/*
 * Builds a new SQLite database from the SQL script built in as a Qt resource. Schema_Statements
 * splits the script into statements, and Create_Empty_Database runs them in one transaction on a
 * connection with a name of its own. On any failure the new file is removed again.
 */
#include "schema/Schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

QStringList Schema_Statements()
{
    // Registers the schema resource so that the path below can be opened.
    Q_INIT_RESOURCE(schema);
    QFile file(":/schema/brackenlead.sql");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    QString current;
    for (const QString& rawLine : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString line = rawLine.trimmed();
        // Only whole comment lines are dropped; a "--" after code stays in the statement.
        if (line.isEmpty() || line.startsWith("--"))
            continue;
        current += rawLine + '\n';
        // A statement ends at a line ending in ';', so a CREATE TABLE over several lines is
        // collected line by line into one string.
        if (line.endsWith(';')) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // Text after the last ';' still becomes a statement of its own.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool Create_Empty_Database(const QString& path, QString* error)
{
    // An existing file is never opened, so its data cannot be changed here.
    if (QFile::exists(path)) {
        if (error)
            *error = "The file already exists: " + path;
        return false;
    }
    const QStringList statements = Schema_Statements();
    if (statements.isEmpty()) {
        if (error)
            *error = "The schema is missing.";
        return false;
    }
    // A fresh name keeps this connection apart from the program's default connection and from
    // other calls.
    const QString name = "schema-" + QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            ok = false;
        } else {
            db.transaction();
            QSqlQuery query(db);
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    if (error)
                        *error = query.lastError().text() + "\n" + statement;
                    ok = false;
                    break;
                }
            }
            // A failed statement rolls back the whole schema, so no file is left holding half the
            // tables.
            ok ? db.commit() : db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(path);
    return ok;
}
