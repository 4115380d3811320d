#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "session/U_Datamodule_Library.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The inconsistency screen over the rows its session recorded.
class InconsistencyScreenTest : public ::testing::Test
{
protected:
    InconsistencyScreenTest()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    void record(const QString &descricao)
    {
        db::Query q;
        q.setSql(QStringLiteral("SELECT pkg_inconsistencia_contabil.registra_inconsistencia(1, localtimestamp(0), 'C1', 'NF', '123', :d) X FROM DUAL"));
        q.paramByName(QStringLiteral("d")).setAsString(descricao);
        q.open();
    }
    void grava()
    {
        db::Query q;
        q.setSql(QStringLiteral("BEGIN NORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
        q.execSql();
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

TEST_F(InconsistencyScreenTest, CompanyAndPeriodOfTheReport)
{
    struct Case
    {
        double empresa;
        QString expected;
    } cases[] = {{0, QStringLiteral("<Todas>")}, {-1, QStringLiteral("<Todas>")}, {3, QStringLiteral("FRIGORÍFICO TRÊS")}};
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (3, 'Frigorífico Três')"));
    for (const auto &c : cases) {
        module->SetEmpresa(c.empresa);
        TF_ProcessarContabilizacaoInconsistencia tela;
        EXPECT_EQ(tela.sEmpresaContabil, c.expected);
        const QString hoje = core::DateToStr(core::TDateTime::now());
        EXPECT_EQ(tela.sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);
    }
}

TEST_F(InconsistencyScreenTest, TheGridCutsLongDescriptionsAndCountsTheRows)
{
    const QString longa = QString(260, u'x') + QStringLiteral("fim");
    record(longa);
    record(QStringLiteral("Conta contábil não encontrada"));
    grava();
    TF_ProcessarContabilizacaoInconsistencia tela;
    ASSERT_EQ(tela.Q_Inconsistencia->recordCount(), 2);
    const int coluna = tela.cxGrid1->gridModel()->columnOfField(QStringLiteral("DESCRICAO"));
    QStringList textos;
    for (int row = 0; row < 2; ++row)
        textos << tela.cxGrid1->gridModel()->cellText(row, coluna);
    EXPECT_TRUE(textos.contains(longa.left(250)));
    EXPECT_TRUE(textos.contains(QStringLiteral("Conta contábil não encontrada")));
    // The whole text stays in the query for the printed report.
    EXPECT_TRUE(tela.Q_Inconsistencia->locate(QStringLiteral("DESCRICAO_ERRO"), core::Variant(longa)));
    EXPECT_EQ(tela.cxGrid1Footer->text(), QStringLiteral("Total:2"));
}

} // namespace
