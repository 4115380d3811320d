// The detail as the plant's 1280 × 1024 workstations show it with weighing and the live chamber view
// on: nothing is cut at opening, folding the view gives its room back, a tick can be seen on the
// selected row; and the dialogs it opens (the inspector search, a lost connection) show their texts
// whole. NORVA_FOTOS=FOLDER keeps the pictures looked at.
#include "tests/ph/PlantaPesagem.h"

#include "framework/C_PesquisaGlobal5.h"
#include "framework/U_Erro.h"
#include "ph/PainelCamaraVisao.h"
#include "platform/db/Errors.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

namespace {

void foto(QWidget *w, const char *nome)
{
    const QString pasta = qEnvironmentVariable("NORVA_FOTOS");
    if (!pasta.isEmpty()) {
        EXPECT_TRUE(w->grab().save(QDir(pasta).filePath(QString::fromLatin1(nome))));
    }
}

class TelaDetalhe : public PlantaPesagem
{
};

// How many pixels of two pictures of one cell differ clearly (by more than a third of the range in
// some colour).
int PixelsDiferentes(const QImage &a, const QImage &b)
{
    int diferentes = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())}) > 85)
                ++diferentes;
        }
    return diferentes;
}

TEST_F(TelaDetalhe, NadaCortadoPainelRecolhidoETickVisivel)
{
    server.execSuper(QStringLiteral("UPDATE norva.config_norva SET mostra_painel_camara = 1"));
    testsupport::DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ui::DBGrid *grade = d.cxGrid1DBTableView1;
        ui::QueryModel *modelo = grade->gridModel();
        EXPECT_LE(d.width(), 1280);
        EXPECT_LE(d.height(), 1024);
        const int peso = modelo->columnOfField(QStringLiteral("PESO_LIQUIDO"));
        ASSERT_FALSE(grade->isColumnHidden(peso));
        for (int c : grade->visibleColumns()) {
            SCOPED_TRACE(modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
            EXPECT_GE(grade->columnWidth(c), grade->horizontalHeader()->sectionSizeHint(c));
        }
        foto(&d, "detalhe-pesagem.png");

        // The tick of the selected (current) row against the same cell unticked.
        const int tick = modelo->columnOfField(QStringLiteral("SELECIONADO"));
        const QRect celula = grade->visualRect(modelo->index(itens(d).recNo() - 1, tick));
        const auto cela = [&] { return grade->viewport()->grab(celula).toImage(); };
        const QImage semTick = cela();
        ASSERT_NO_FATAL_FAILURE(marca(d, 1, 1));
        itens(d).post();
        ASSERT_EQ(itens(d).recNo() - 1, grade->indexAt(celula.center()).row());
        const QImage comTick = cela();
        foto(grade, "grade-tick.png");
        EXPECT_GE(PixelsDiferentes(semTick, comTick), 12);

        // Folded on F11, the view gives its room to the items and leaves nothing drawn below its button.
        TPainelCamaraVisao &painel = *d.pnlPainelCamara;
        ASSERT_TRUE(painel.isVisible());
        const int largura = grade->width();
        const int larguraPainel = painel.width();
        QApplication::setActiveWindow(&d);
        QTest::keyClick(grade, Qt::Key_F11);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_TRUE(painel.Recolhido());
        foto(&d, "detalhe-painel-recolhido.png");
        EXPECT_LE(painel.width(), painel.btnPainelCamara->width() + 12);
        EXPECT_GE(grade->width(), largura + (larguraPainel - painel.width()) - 2);
        const int abaixo = painel.btnPainelCamara->geometry().bottom() + 4;
        const QImage resto = painel.grab(QRect(0, abaixo, painel.width(), painel.height() - abaixo)).toImage();
        QSet<QRgb> cores;
        for (int y = 0; y < resto.height(); ++y)
            for (int x = 0; x < resto.width(); ++x)
                cores.insert(resto.pixel(x, y));
        EXPECT_EQ(cores.size(), 1) << "something is drawn where the folded view was";
        QTest::keyClick(grade, Qt::Key_F11);
        EXPECT_FALSE(painel.Recolhido());
    });
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The inspector search lists its fields whole from the start.
TEST_F(TelaDetalhe, PesquisaDoInspetorMostraOsCamposInteiros)
{
    std::unique_ptr<TF_PesquisaGlobal5> pesquisa(new TF_PesquisaGlobal5);
    F_PesquisaGlobal5 = pesquisa.get();
    testsupport::DialogScript script;
    abreDetalhe(script, [&](TF_DigitacaoPHDetalhe &d) {
        script.modal(QStringLiteral("F_PesquisaGlobal5"), [](QDialog *dlg) {
            EXPECT_TRUE(frameworktest::showActive(dlg));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            auto *campos = dlg->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
            EXPECT_TRUE(campos);
            if (campos) {
                foto(dlg, "pesquisa-inspetor.png");
                for (int i = 0; i < campos->count(); ++i) {
                    SCOPED_TRACE(campos->itemText(i).toStdString());
                    EXPECT_GE(campos->width(), campos->fontMetrics().horizontalAdvance(campos->itemText(i)) + 30);
                }
            }
            return int(ui::mrCancel);
        });
        d.SpeedButton2->click();
    });
    F_PesquisaGlobal5 = nullptr;
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A lost connection, gone or made again, is told whole: the message needs no scrolling.
TEST(TelaErro, ConexaoPerdidaCabeSemRolar)
{
    for (bool refeita : {false, true}) {
        SCOPED_TRACE(refeita);
        TF_Erro erro;
        testsupport::DialogScript script;
        script.modal(QStringLiteral("F_Erro"), [refeita](QDialog *dlg) {
            EXPECT_TRUE(frameworktest::showActive(dlg));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            auto *memo = static_cast<TF_Erro *>(dlg)->Memo1;
            foto(dlg, refeita ? "erro-conexao-refeita.png" : "erro-conexao.png");
            EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << memo->toPlainText().toStdString();
            EXPECT_LE(dlg->width(), 1280);
            EXPECT_LE(dlg->height(), 1024);
            return int(ui::mrOk);
        });
        erro.Translate(nullptr, db::EConnectionLost(QStringLiteral("server closed the connection unexpectedly"), refeita));
        EXPECT_EQ(script.pending(), 0);
    }
}

} // namespace
