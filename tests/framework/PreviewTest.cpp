#include "framework/NumEdit.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"
#include "platform/print/Report.h"
#include "tests/support/DialogScript.h"
#include "PdfTexto.h"
#include "WidgetTest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>


namespace {

// A report of three pages, each with its number written large.
void tresPaginas(QPrinter &printer)
{
    // Opening the painter already starts the first page, so newPage is called only between pages;
    // calling it for page 1 too would leave a blank sheet in front. The painter finishes the job
    // when it goes out of scope.
    QPainter p(&printer);
    for (int pagina = 1; pagina <= 3; ++pagina) {
        if (pagina > 1)
            printer.newPage();
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 48));
        p.drawText(QPointF(100, 200), QStringLiteral("Página %1").arg(pagina));
    }
}

// Paged with the buttons, the page box and its keys, zoomed with the list, closed with Esc.
TEST(Preview, PaginaEZoomPeloTecladoEPelosBotoes)
{
    testsupport::DialogScript script;
    script.modal(QStringLiteral("F_Preview"), [](QDialog *dlg) {
        auto &v = *static_cast<TF_Preview *>(dlg);
        EXPECT_TRUE(frameworktest::showActive(dlg));
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Visualização"));
        EXPECT_EQ(v.ppViewer1->pageCount(), 3);
        EXPECT_EQ(v.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(v.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);

        // A page number typed into the box, and Enter.
        v.NumEdit1->setFocus();
        // Without the selection the digit would join the number already in the box, giving 13,
        // say, instead of 3.
        v.NumEdit1->selectAll();
        QTest::keyClicks(v.NumEdit1, QStringLiteral("3"));
        QTest::keyClick(v.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(v.ppViewer1->currentPage(), 3);
        QTest::keyClick(v.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v.ppViewer1->currentPage(), 1);
        EXPECT_EQ(v.NumEdit1->Value(), 1);
        QTest::keyClick(v.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v.ppViewer1->currentPage(), 3);

        // The order matters, as each button starts from the page the one before it left: from 3 to
        // 1, on to 2, to 3, and back to 2.
        const struct
        {
            QToolButton *botao;
            int pagina;
        } botoes[] = {{v.SpeedButton3, 1}, {v.SpeedButton5, 2}, {v.SpeedButton6, 3}, {v.SpeedButton4, 2}};
        for (const auto &b : botoes) {
            b.botao->click();
            EXPECT_EQ(v.ppViewer1->currentPage(), b.pagina) << b.botao->objectName().toStdString();
            EXPECT_EQ(int(v.NumEdit1->Value()), b.pagina);
        }

        // At 150 % a page is taller than the window: PgDn scrolls it, and at its bottom goes on to the
        // top of the next page.
        v.AdrockComboBox1->setCurrentIndex(v.AdrockComboBox1->findText(QStringLiteral("150%")));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit v.AdrockComboBox1->activated(v.AdrockComboBox1->currentIndex());
        EXPECT_DOUBLE_EQ(v.ppViewer1->zoomFactor(), 1.5);
        // Choosing a zoom must give the focus back to the page box, where the paging keys below
        // are sent.
        EXPECT_EQ(QApplication::focusWidget(), v.NumEdit1);
        QTest::keyClick(v.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        // The number of presses depends on the window's height, so the loop runs until the page
        // changes; the limit of 400 turns a stuck page into a failure instead of an endless loop.
        for (int i = 0; i < 400 && v.ppViewer1->currentPage() == 1; ++i)
            QTest::keyClick(v.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(v.ppViewer1->currentPage(), 2);
        EXPECT_EQ(int(v.NumEdit1->Value()), 2) << "the page box follows the scrolling";
        for (int i = 0; i < 400 && v.ppViewer1->currentPage() == 2; ++i)
            QTest::keyClick(v.NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(v.ppViewer1->currentPage(), 1) << "PgUp goes back up into the previous page";

        QTest::keyClick(dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible());
        return int(ui::mrCancel);
    });
    TF_Preview preview;
    preview.Execute(tresPaginas);
    EXPECT_EQ(script.pending(), 0);
}

// The pop-up menu's short-cuts work from the page box too: Ctrl+Z is "Zoom" (not the box's undo),
// Ctrl+G goes back to the box, Ctrl+P prints.
TEST(Preview, AtalhosDoMenuValemNaCaixaDaPagina)
{
    testsupport::DialogScript script;
    script.modal(QStringLiteral("F_Preview"), [&script](QDialog *dlg) {
        auto &v = *static_cast<TF_Preview *>(dlg);
        EXPECT_TRUE(frameworktest::showActive(dlg));
        v.NumEdit1->setFocus();
        v.NumEdit1->selectAll();
        QTest::keyClicks(v.NumEdit1, QStringLiteral("2"));
        const struct
        {
            const char *atalho;
            Qt::Key tecla;
            QWidget *foco;   // after the key
            bool imprime;    // the print dialog comes
        } casos[] = {
            {"Ctrl+Z", Qt::Key_Z, v.AdrockComboBox1, false},
            {"Ctrl+G", Qt::Key_G, v.NumEdit1, false},
            {"Ctrl+Z de novo", Qt::Key_Z, v.AdrockComboBox1, false},
            {"Ctrl+G de novo", Qt::Key_G, v.NumEdit1, false},
            {"Ctrl+P", Qt::Key_P, v.NumEdit1, true},
        };
        for (const auto &c : casos) {
            SCOPED_TRACE(c.atalho);
            if (c.imprime)
                script.modal(QStringLiteral("PrintDialog1"), [](QDialog *) { return int(ui::mrCancel); });
            QTest::keyClick(QApplication::focusWidget(), c.tecla, Qt::ControlModifier);
            EXPECT_EQ(script.pending(), 0);
            QWidget *foco = QApplication::focusWidget();
            EXPECT_EQ(foco ? foco->objectName().toStdString() : "(nenhum)", c.foco->objectName().toStdString());
            // The page typed stays: nothing undid it, and leaving the box went to it.
            EXPECT_EQ(v.NumEdit1->text(), QStringLiteral("2"));
            EXPECT_EQ(v.ppViewer1->currentPage(), 2);
        }
        QTest::keyClick(dlg, Qt::Key_Escape);
        return int(ui::mrCancel);
    });
    TF_Preview preview;
    preview.Execute(tresPaginas);
    EXPECT_EQ(script.pending(), 0);
}

// Esc in the open zoom list closes the list only, whichever way it was opened; the next Esc closes the
// preview.
TEST(Preview, EscNaListaDeZoomAbertaFechaSoALista)
{
    // Where the keyboard is: in the open list, or at the focused control of the window.
    const auto teclado = [](QWidget *janela) {
        if (QWidget *lista = QApplication::activePopupWidget())
            return lista->focusWidget() ? lista->focusWidget() : lista;
        return QApplication::focusWidget() ? QApplication::focusWidget() : janela;
    };
    const struct
    {
        const char *como;
        Qt::Key tecla;  // Qt::Key_unknown: showPopup
        Qt::KeyboardModifiers modificador;
    } casos[] = {{"showPopup", Qt::Key_unknown, Qt::NoModifier}, {"Alt+Down", Qt::Key_Down, Qt::AltModifier}, {"F4", Qt::Key_F4, Qt::NoModifier}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.como);
        testsupport::DialogScript script;
        script.modal(QStringLiteral("F_Preview"), [&](QDialog *dlg) {
            auto &v = *static_cast<TF_Preview *>(dlg);
            EXPECT_TRUE(frameworktest::showActive(dlg));
            v.AdrockComboBox1->setFocus();
            if (c.tecla == Qt::Key_unknown)
                v.AdrockComboBox1->showPopup();
            else
                QTest::keyClick(v.AdrockComboBox1, c.tecla, c.modificador);
            EXPECT_TRUE(v.AdrockComboBox1->view()->isVisible()) << "the list opens";

            QTest::keyClick(teclado(dlg), Qt::Key_Escape);
            EXPECT_TRUE(dlg->isVisible()) << "one Esc closed the preview";
            EXPECT_FALSE(v.AdrockComboBox1->view()->isVisible()) << "the list stays open";
            EXPECT_EQ(v.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));

            QTest::keyClick(teclado(dlg), Qt::Key_Escape);
            EXPECT_FALSE(dlg->isVisible()) << "the second Esc closes the preview";
            return int(ui::mrCancel);
        });
        TF_Preview preview;
        preview.Execute(tresPaginas);
        EXPECT_EQ(script.pending(), 0);
    }
}

// A report screen previews a banded report: the preview shows the pages the report lays out.
TEST(Preview, ORelatorioEmBandasNaVisualizacao)
{
    std::vector<std::vector<core::Variant>> linhas;
    for (int i = 1; i <= 120; ++i)
        linhas.push_back({core::Variant(i)});
    const print::TableData dados({QStringLiteral("N")}, std::move(linhas));
    print::Report relatorio;
    // The report keeps a pointer to the rows, so dados is declared first and outlives it.
    relatorio.data = &dados;
    relatorio.detail.height = 6;
    relatorio.detail.addField(QRectF(0, 0, 40, 5), QStringLiteral("N"));
    const int paginas = relatorio.layout();
    // With a single page the comparison at the end would prove little; 120 rows of height 6 add up
    // to 720.
    ASSERT_GT(paginas, 1);

    testsupport::DialogScript script;
    int mostradas = 0;
    script.modal(QStringLiteral("F_Preview"), [&mostradas](QDialog *dlg) {
        // The count is taken while the window exists and kept for the check after Preview returns.
        mostradas = static_cast<TF_Preview *>(dlg)->ppViewer1->pageCount();
        return int(ui::mrCancel);
    });
    TF_Print_Form5 tela;
    tela.Preview(&tela, relatorio);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(mostradas, paginas);
}

// The print dialog offers the report's pages, from 1 to its page count, and a range chosen in it is
// what the printer gets: printed from a report screen and from the preview's "&Imprime".
TEST(Preview, OIntervaloDePaginasDoDialogoEOQueSaiNaImpressora)
{
    std::vector<std::vector<core::Variant>> linhas;
    for (int i = 1; i <= 8; ++i)
        linhas.push_back({core::Variant(i)});
    const print::TableData dados({QStringLiteral("N")}, std::move(linhas));
    print::Report relatorio;
    relatorio.data = &dados;
    print::Group umaPorPagina;
    umaPorPagina.field = QStringLiteral("N");
    umaPorPagina.startsNewPage = true;
    relatorio.groups.push_back(umaPorPagina);
    relatorio.detail.height = 6;
    relatorio.detail.addText(QRectF(0, 0, 20, 5), QStringLiteral("Linha"));
    relatorio.detail.addField(QRectF(20, 0, 20, 5), QStringLiteral("N"));
    ASSERT_EQ(relatorio.layout(), 8);

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Answers the print dialog as a user does: reads the range boxes, asks for pages 2 to 3 and prints
    // to a PDF file.
    const auto imprimePaginas2a3 = [](const QString &arquivo, int *de, int *ate) {
        return [arquivo, de, ate](QDialog *d) {
            auto *dialogo = static_cast<QPrintDialog *>(d);
            dialogo->show();
            auto *inicio = dialogo->findChild<QSpinBox *>(QStringLiteral("from"));
            auto *fim = dialogo->findChild<QSpinBox *>(QStringLiteral("to"));
            auto *intervalo = dialogo->findChild<QRadioButton *>(QStringLiteral("printRange"));
            auto *impressoras = dialogo->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *nome = dialogo->findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!inicio || !fim || !intervalo || !impressoras || !nome) {
                ADD_FAILURE() << "the print dialog has no range boxes or no file printer";
                return int(ui::mrCancel);
            }
            *de = inicio->value();
            *ate = fim->value();
            intervalo->setChecked(true);
            inicio->setValue(2);
            fim->setValue(3);
            impressoras->setCurrentIndex(impressoras->count() - 1);  // "Print to File (PDF)"
            nome->setText(arquivo);
            dialogo->accept();
            return dialogo->result() == QDialog::Accepted ? int(ui::mrOk) : int(ui::mrCancel);
        };
    };
    const struct
    {
        const char *nome;
        bool pelaVisualizacao;  // "&Imprime" of the preview, or the report screen's print
    } casos[] = {{"tela de relatório", false}, {"visualização", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString arquivo = pasta.filePath(QString::fromUtf8(c.nome) + QStringLiteral(".pdf"));
        int de = 0, ate = 0;
        {
            testsupport::DialogScript script;
            if (c.pelaVisualizacao)
                script.modal(QStringLiteral("F_Preview"), [](QDialog *v) {
                    static_cast<TF_Preview *>(v)->B_Imprime->click();
                    return int(ui::mrCancel);
                });
            script.modal(QStringLiteral("PrintDialog1"), imprimePaginas2a3(arquivo, &de, &ate));
            if (c.pelaVisualizacao) {
                TF_Preview preview;
                preview.Execute(relatorio);
            } else {
                TF_Preview::Imprime(nullptr, relatorio);
            }
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(de, 1);
        EXPECT_EQ(ate, 8);
        const QStringList paginas = frameworktest::paginasPdf(arquivo);
        ASSERT_EQ(paginas.size(), 2);
        EXPECT_EQ(paginas[0].simplified(), QStringLiteral("Linha 2"));
        EXPECT_EQ(paginas[1].simplified(), QStringLiteral("Linha 3"));
    }
}

} // namespace
