#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace frameworktest {

// The text of each page of a PDF file as pdftotext lays it out (-layout keeps a line's texts on one
// line); empty, with a test failure, when the file cannot be read.
inline QStringList paginasPdf(const QString &arquivo)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                  arquivo, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitStatus() != QProcess::NormalExit || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext " << arquivo.toStdString() << ": "
                      << pdftotext.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext ends every page with a form feed; the typesetter's ligatures read back as their letters.
    QStringList paginas = QString::fromUtf8(pdftotext.readAllStandardOutput())
                              .replace(QChar(0xFB01), QStringLiteral("fi"))
                              .replace(QChar(0xFB02), QStringLiteral("fl"))
                              .split(u'\f');
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

} // namespace frameworktest
