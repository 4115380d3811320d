#include "devices/Rotinas.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

core::FormatSettings separador(QChar decimal)
{
    core::FormatSettings s;
    s.decimalSeparator = decimal;
    s.thousandSeparator = decimal == u',' ? u'.' : u',';
    return s;
}

struct CasoPH
{
    const char *pacote;
    int posicao;
    int tamanho;
    int decimais;
    char decimal;
    double esperado;
};

TEST(ValorMedicaoPH, CortaLimpaConverteEDivide)
{
    const CasoPH casos[] = {
        {"P5.62X", 2, 4, 2, ',', 5.62},
        {"P5.62X", 2, 4, 2, '.', 5.62},
        {"7.15 pH 23.1C", 1, 4, 2, ',', 7.15},
        {"7,15", 1, 4, 2, ',', 7.15},
        {"pH715", 3, 10, 2, ',', 7.15},       // a length past the end is cut
        {"pH 6.2", 4, 3, 1, ',', 6.2},
        {"pH 6.2", 4, 3, 0, ',', 62},
        {"7.1.5", 1, 5, 2, '.', 0.715},       // only the first point goes: 71.5 is read with the point
        {"7.1.5", 1, 5, 2, ',', 0},           // ... and not at all with the decimal comma
        {"7,1,5", 1, 5, 2, ',', 0.715},
        {"pH 7.15", 20, 4, 2, ',', 0},        // a start beyond the end gives nothing to convert
        {"pH ERR", 4, 3, 2, ',', 0},
        {"pH -7.15", 4, 5, 2, ',', -7.15},
        {"", 1, 4, 2, ',', 0},
        {"7.15", 1, 4, -400, ',', 0},          // decimals that leave no number
        {"0.00", 1, 4, -400, ',', 0},
    };
    for (const CasoPH &c : casos) {
        core::ScopedFormatSettings regional(separador(QChar::fromLatin1(c.decimal)));
        TParametrizacaoPeriferico p;
        p.PosicaoInicioMedicaoPH = c.posicao;
        p.TamanhoMedicaoPH = c.tamanho;
        p.NumeroDecimaisMedicaoPH = c.decimais;
        EXPECT_DOUBLE_EQ(ValorMedicaoPH(p, QString::fromLatin1(c.pacote)), c.esperado)
            << c.pacote << " pos " << c.posicao << " len " << c.tamanho << " sep " << c.decimal;
    }
}

// A field that is not a number is told apart from a reading of 0, which the screen records.
TEST(MedicaoPH, IlegivelNaoEZero)
{
    core::ScopedFormatSettings regional(separador(u','));
    TParametrizacaoPeriferico p;
    p.PosicaoInicioMedicaoPH = 4;
    p.TamanhoMedicaoPH = 4;
    p.NumeroDecimaisMedicaoPH = 2;
    EXPECT_EQ(MedicaoPH(p, QStringLiteral("pH 0.00 23.1C")), std::optional<double>(0));
    EXPECT_EQ(MedicaoPH(p, QStringLiteral("pH 1e30 23.1C")), std::optional<double>(1e28));
    for (const char *ilegivel : {"pH x.yz 23.1C", "pH", "pH ----"})
        EXPECT_EQ(MedicaoPH(p, QString::fromLatin1(ilegivel)), std::nullopt) << ilegivel;
}

// A meter's reading, as meters and the simulator send it, is legible; a field that is not a
// number as the meter sends it, or whose number runs on past the field, is not.
TEST(LeituraPHLegivel, CampoNumericoInteiroNoTexto)
{
    const struct
    {
        const char *pacote;
        int posicao;
        int tamanho;
        bool legivel;
    } casos[] = {
        {"pH 5.82 23.1C", 4, 4, true},
        {"P5.62X", 2, 4, true},
        {"7.15 pH 23.1C", 1, 4, true},
        {"pH715", 3, 10, true},            // a length past the end is cut
        {"pH 6.2 23.1C", 4, 4, true},      // blanks around
        {"pH -7.15", 4, 5, true},
        {"pH +7,15", 4, 5, true},
        {"pH 0.00 23.1C", 4, 4, true},
        {"R0000000012345A1", 4, 4, false}, // a carcass barcode: digits on both sides of the field
        {"pH 10.52 23.1C", 4, 4, false},   // the number goes on after the field
        {"pH 5.82 23.1C", 5, 3, false},    // ... or before it
        {"pH 5e-1 23.1C", 4, 4, false},
        {"pH 1e30 23.1C", 4, 4, false},
        {"pH 5a82 23.1C", 4, 4, false},
        {"pH      23.1C", 4, 4, false},
        {"pH 7.1.5", 4, 5, false},
        {"pH 7,1.5", 4, 5, false},
        {"pH 5-82 23.1C", 4, 4, false},
        {"pH - 23.1C", 4, 2, false},
        {"pH 7.15", 20, 4, false},
        {"", 1, 4, false},
    };
    for (const auto &c : casos) {
        TParametrizacaoPeriferico p;
        p.PosicaoInicioMedicaoPH = c.posicao;
        p.TamanhoMedicaoPH = c.tamanho;
        p.NumeroDecimaisMedicaoPH = 2;
        EXPECT_EQ(LeituraPHLegivel(p, QString::fromLatin1(c.pacote)), c.legivel)
            << c.pacote << " pos " << c.posicao << " len " << c.tamanho;
    }
}

TEST(SomenteDigitos, GuardaSo0a9EmOrdem)
{
    const struct
    {
        QString texto;
        QString esperado;
    } casos[] = {
        {QStringLiteral("a1b2c3"), QStringLiteral("123")},
        {QStringLiteral(" 12.3-4,5 "), QStringLiteral("12345")},
        {QString(), QString()},
        {QStringLiteral("pH"), QString()},
        {QStringLiteral("\u0661\u0662\uFF13"), QString()},  // other scripts' digits are not 0 to 9
        {QStringLiteral("0009"), QStringLiteral("0009")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(SomenteDigitos(c.texto), c.esperado) << c.texto.toStdString();
}

// The working folder is the user's own, under the system's temporary folder, and is made again
// whenever it is gone.
class PastaTemporariaTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        qputenv("TMPDIR", QFile::encodeName(raiz.path()));
    }
    void TearDown() override { qputenv("TMPDIR", antes); }

    static int modo(const QString &pasta)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(pasta).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }
    // The error the station gets, or an empty text when the folder was accepted.
    static QString erro()
    {
        try {
            PastaTemporaria();
        } catch (const core::Exception &e) {
            return e.message();
        }
        return {};
    }

    QTemporaryDir raiz;
    QByteArray antes = qgetenv("TMPDIR");
    QString esperada = QDir(raiz.path()).filePath(QStringLiteral("QUINTARA-%1").arg(::geteuid())) + u'/';
};

TEST_F(PastaTemporariaTeste, DoUsuarioSoParaEleECriadaACadaChamada)
{
    EXPECT_EQ(PastaTemporaria(), esperada);
    EXPECT_TRUE(QFileInfo(esperada).isDir());
    EXPECT_EQ(modo(esperada), 0700);
    ASSERT_TRUE(QDir(esperada).removeRecursively());
    EXPECT_EQ(PastaTemporaria(), esperada);
    EXPECT_EQ(modo(esperada), 0700);

    // A folder of the user's own left open to others (made by an older version) is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(esperada).constData(), 0755), 0);
    EXPECT_EQ(PastaTemporaria(), esperada);
    EXPECT_EQ(modo(esperada), 0700);
}

TEST_F(PastaTemporariaTeste, UmaPastaQueOutroPreparouERecusada)
{
    const QString mensagem = QStringLiteral("A pasta de trabalho %1 não pertence a este usuário. Remova-a ou peça ao "
                                            "administrador que a remova, e tente de novo.").arg(esperada);
    // A link to a folder elsewhere, which whoever made it controls.
    QTemporaryDir alheia;
    ASSERT_TRUE(QFile::link(alheia.path(), esperada.chopped(1)));
    EXPECT_EQ(erro(), mensagem);
    ASSERT_TRUE(QFile::remove(esperada.chopped(1)));
    // A plain file in its place.
    QFile arquivo(esperada.chopped(1));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    EXPECT_EQ(erro(), mensagem);
    ASSERT_TRUE(QFile::remove(esperada.chopped(1)));

    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QByteArray caminho = QFile::encodeName(esperada);
    ASSERT_EQ(::mkdir(caminho.constData(), 0700), 0);
    ASSERT_EQ(::chmod(caminho.constData(), 0777), 0);
    ASSERT_EQ(::chown(caminho.constData(), 65534, 65534), 0);
    EXPECT_EQ(erro(), mensagem);
    EXPECT_EQ(modo(esperada), 0777);  // left as it was found
}

TEST(TParametrizacaoPeriferico, ValoresAntesDeCarregar)
{
    const TParametrizacaoPeriferico p;
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(p.id_parametro_balanca_item.type(), core::VarType::Integer);
    EXPECT_EQ(p.id_parametro_balanca_item.toInt(), 0);
    EXPECT_EQ(p.id_parametro_balanca.type(), core::VarType::Integer);
    EXPECT_EQ(p.Paridade, ppNenhum);
    EXPECT_EQ(p.ControleFluxo, cfNenhum);
    EXPECT_TRUE(p.PortaComunicacao.isEmpty());
    EXPECT_EQ(p.BitsParada, 0);
    EXPECT_EQ(sizeof(TParidadePeriferico), 1u);
    EXPECT_EQ(sizeof(TControleFluxo), 1u);
}

} // namespace
