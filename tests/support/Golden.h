#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

// What the tests expect, read from tests/data, where every suite finds it.
namespace golden {

// TOLVANE_TEST_DATA is that folder, as the build saw it.
inline QByteArray ReadData(const char* name) {
    const QString path = QStringLiteral(TOLVANE_TEST_DATA "/") + QLatin1String(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the test data %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        std::exit(1);
    }
    return file.readAll();
}

// The lines of a text file, without the empty one after its last line break.
inline QStringList ReadLines(const char* name) {
    QStringList lines = QString::fromUtf8(ReadData(name)).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Sword, One, No; the Moss Sword's values; Longsword.
inline const QString MossSword = QString::fromUtf8(ReadData("moss-sword.txt"));

// Staff, Two, Yes; the values of gnarled-staff-fields.tsv; Gnarled Staff: the crafting layout.
inline const QString GnarledStaff = QString::fromUtf8(ReadData("gnarled-staff.txt"));

// The lines every script starts with.
inline const QString Banner = MossSword.left(MossSword.indexOf(QLatin1String("[Itemdef")));

// A weapon's values, in the order they are typed.
struct Field {
    QString box;        // the box's object name
    QString spokenName; // what a screen reader calls it
    QString value;
};

// One box a line: object name, spoken name and value, tab-separated.
inline QList<Field> ReadFields(const char* name) {
    QList<Field> fields;
    for (const QString& line : ReadLines(name)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 3) {
            std::fprintf(stderr, "%s: not box, name and value: %s\n", name, qPrintable(line));
            std::exit(1);
        }
        fields.push_back({parts[0], parts[1], parts[2]});
    }
    return fields;
}

// The value typed into the box of that object name.
inline QString ValueOf(const QList<Field>& fields, const QString& box) {
    for (const Field& field : fields) {
        if (field.box == box) {
            return field.value;
        }
    }
    std::fprintf(stderr, "the test data has no value for %s\n", qPrintable(box));
    std::exit(1);
}

inline const QList<Field> MossSwordFields = ReadFields("moss-sword-fields.tsv");
inline const QList<Field> GnarledStaffFields = ReadFields("gnarled-staff-fields.tsv");

inline QString MossSwordValue(const QString& box) {
    return ValueOf(MossSwordFields, box);
}

// The weapon window's graphic list, top to bottom.
inline const QStringList Graphics = ReadLines("graphics.txt");

} // namespace golden
