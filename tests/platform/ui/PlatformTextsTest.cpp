#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Variant.h"
#include "platform/db/Database.h"
#include "platform/db/Params.h"
#include "platform/serial/SerialPort.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers every text with its context in front, so a test sees which texts pass through the
// application's translators, and under which context.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("[%1] %2").arg(QString::fromLatin1(context), QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

QString messageOf(const std::function<void()> &fail)
{
    try {
        fail();
    } catch (const core::Exception &e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

// The platform's own messages are Portuguese in the source and reach the user through the installed
// translations, each under its unit's context.
TEST(PlatformTexts, MessagesPassThroughTheApplicationsTranslations)
{
    const struct
    {
        const char *name;
        std::function<QString()> message;
        QString expected;
    } cases[] = {
        {"integer", [] { return messageOf([] { core::StrToInt(QStringLiteral("12a")); }); },
         QStringLiteral("[core::Format] '12a' não é um valor inteiro válido")},
        {"date", [] { return messageOf([] { core::StrToDate(QStringLiteral("31/02/2024")); }); },
         QStringLiteral("[core::Format] '31/02/2024' não é uma data válida")},
        {"variant", [] { return messageOf([] { core::Variant::null().toDouble(); }); },
         QStringLiteral("[core::Variant] Não foi possível converter variant do tipo (Null) para o tipo (Double)")},
        {"parameter", [] { return messageOf([] { db::Params().paramByName(QStringLiteral("CODIGO")); }); },
         QStringLiteral("[db::Params] Parâmetro 'CODIGO' não encontrado")},
        {"database", [] { return messageOf([] { db::Database::byName(QStringLiteral("Nenhum")); }); },
         QStringLiteral("[db::Database] Banco de dados 'Nenhum' não encontrado")},
        {"serial port",
         [] {
             serial::SerialPort port;
             port.setPortName(QStringLiteral("COM97"));
             port.open();
             return port.errorString();
         },
         QStringLiteral("[serial::SerialPort] A porta COM97 não está associada a um dispositivo")},
    };
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    for (const auto &c : cases)
        EXPECT_EQ(c.message(), c.expected) << c.name;
    QCoreApplication::removeTranslator(&translator);
    // Without translations the user reads the source texts.
    EXPECT_EQ(messageOf([] { core::StrToInt(QStringLiteral("12a")); }), QStringLiteral("'12a' não é um valor inteiro válido"));
}

} // namespace
