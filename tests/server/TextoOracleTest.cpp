// Texts as the statements compute them on Oracle: a concatenation over a null column keeps the other
// side, and an empty text is a null, in the system's own statements run through the client as the
// screens and the label engine run them.

#include "PgSession.h"

#include "labels/ComposicaoLayout.h"
#include "ph/InstrucoesPH.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "session/U_Datamodule_Library.h"

#include <gtest/gtest.h>

#include <memory>

using core::Variant;
using servertest::PgSession;
using testsupport::TestDatabase;

namespace {

// Two companies, the second without a SIF number, each with a line, a chamber and one opening.
const char *const kEmpresas = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234'),
    (2, 'Frigorífico Sem Inspeção', NULL);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS'),
    (2, 20, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado) VALUES
    (1, 101, 'CÂMARA A', 1, 10), (2, 201, 'CÂMARA B', 2, 20);
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES
    (1, 1, 'ABATE', 'M'), (2, 2, 'ABATE', 'M');
INSERT INTO norva_pec.historico_abertura_camara (id_historico_abertura_camara, id_linha_producao, id_camara, data_abate)
    VALUES (1, 1, 1, '2024-05-14'), (2, 2, 2, '2024-05-14');
)SQL";

class TextoOracle : public ::testing::Test
{
protected:
    TextoOracle()
    {
        server.execSuper(QString::fromUtf8(kEmpresas));
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
    }

    TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

// The pH check record's header: the company line and the SIF line of each opening printed.
TEST_F(TextoOracle, TheSifLineOfACompanyWithoutANumberKeepsItsText)
{
    db::Query in(QStringLiteral("data_base"));
    in.setSql({QStringLiteral("INSERT INTO norva.clausula_in (chave, numero) VALUES (0, 1)")});
    in.execSql();
    in.setSql({QStringLiteral("INSERT INTO norva.clausula_in (chave, numero) VALUES (0, 2)")});
    in.execSql();

    db::Query relatorio(QStringLiteral("data_base"));
    relatorio.setSql(InstrucoesPH::Relatorio());
    relatorio.open();
    ASSERT_EQ(relatorio.recordCount(), 2);
    const struct
    {
        const char *empresa;
        const char *sif;
    } esperado[] = {{"1 - Frigorífico Teste", "Serviço de Inspeção Federal - SIF 1234"},
                    {"2 - Frigorífico Sem Inspeção", "Serviço de Inspeção Federal - SIF "}};
    int linha = 0;
    for (relatorio.first(); !relatorio.eof(); relatorio.next(), ++linha) {
        SCOPED_TRACE(linha);
        EXPECT_EQ(relatorio.fieldByName(QStringLiteral("EMPRESA")).asString(), QString::fromUtf8(esperado[linha].empresa));
        EXPECT_FALSE(relatorio.fieldByName(QStringLiteral("SIF")).isNull());
        EXPECT_EQ(relatorio.fieldByName(QStringLiteral("SIF")).asString(), QString::fromUtf8(esperado[linha].sif));
    }
}

// An old-style label line over a layout query whose SIF text is built with || over a null column,
// with an empty constant between two fields: Oracle pads "SIF " to its width and the empty constant,
// its null, to nothing.
TEST_F(TextoOracle, AnOldStyleLabelLineKeepsATextBuiltOverANullAndPadsNoEmptyField)
{
    const QString sqlDados = QStringLiteral(
        "SELECT 'SIF ' || E.SIF \"SIF\", NVL(E.SIF, '') \"NUMERO\", E.RAZAO_SOCIAL \"EMPRESA\" "
        "  FROM NORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    db::Query dados(QStringLiteral("data_base"));
    dados.setSql({sqlDados});
    dados.params().paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(db::FieldType::Float);
    dados.params().paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(Variant(2.0));
    dados.open();
    ASSERT_EQ(dados.recordCount(), 1);
    EXPECT_TRUE(dados.fieldByName(QStringLiteral("NUMERO")).isNull());

    const auto campo = [](const char *tipo, const char *tamanho, const char *conteudo) {
        TCampoLayout c;
        c.ordemRegistro = QStringLiteral("1");
        c.tipo = QString::fromLatin1(tipo);
        c.tamanho = QString::fromLatin1(tamanho);
        c.conteudo = QString::fromLatin1(conteudo);
        c.fixo = 1;
        return c;
    };
    QString lista;
    bool dll = false;
    for (const TCampoLayout &c : {campo("V", "8", "SIF"), campo("C", "4", ""), campo("V", "5", "NUMERO"),
                                  campo("V", "30", "EMPRESA")})
        MontaColunaLayout(c, dados, lista, dll);

    db::Query etiqueta(QStringLiteral("data_base"));
    PreparaConsultaLayout(etiqueta, lista, dados);
    etiqueta.open();
    ASSERT_EQ(etiqueta.recordCount(), 1);
    EXPECT_EQ(LinhasEtiquetaLayout(etiqueta), QStringList{QStringLiteral("SIF     Frigorífico Sem Inspeção")});
}

} // namespace
