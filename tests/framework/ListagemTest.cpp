#include "framework/C_EntryGrid5.h"
#include "framework/C_Listagem5.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"
#include "platform/ui/Application.h"
#include "PdfTexto.h"
#include "Vendas.h"
#include "WidgetTest.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using frameworktest::Vendas;
using print::Element;

namespace {

class Listagem : public ::testing::Test
{
protected:
    Listagem()
    {
        server.useAsSystemServer();
        frameworktest::criaVendas(server, 90);
        module = std::make_unique<TDataModule_Library>();
    }

    std::unique_ptr<TF_Listagem5> listagem(Vendas &tela)
    {
        auto l = TF_EntryGrid5::CriaListagem(tela, *tela.Grade, QStringLiteral("Listagem ") + tela.windowTitle());
        l->Relatorio().layout();
        return l;
    }

    // The bold captions of the column header on a page.
    static QStringList titulos(const print::Report &r, int page)
    {
        QStringList t;
        for (const auto &item : r.pages()[size_t(page)].items)
            if (item.element.kind == Element::Text && item.element.font.bold())
                t << item.element.text;
        return t;
    }
    static QStringList textos(const print::Report &r, int page)
    {
        QStringList t;
        for (const auto &item : r.pages()[size_t(page)].items)
            t << r.textOf(item, page);
        return t;
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

// The grid's width decides the page: portrait while every column fits, landscape beyond it (with the
// date and page number moved right), and the columns that end beyond the landscape width left out.
TEST_F(Listagem, ColunasDaGradeNaLarguraDaPagina)
{
    const struct
    {
        std::vector<int> larguras;  // pixels
        QPageLayout::Orientation orientacao;
        QStringList titulos;
    } casos[] = {
        {{200, 300, 150}, QPageLayout::Portrait, {"Código", "Produto", "Preço"}},
        {{200, 300, 150, 68}, QPageLayout::Portrait, {"Código", "Produto", "Preço", "Data"}},  // 718 of 718
        {{200, 300, 150, 100}, QPageLayout::Landscape, {"Código", "Produto", "Preço", "Data"}},
        {{400, 400, 200, 100, 40}, QPageLayout::Landscape, {"Código", "Produto", "Preço", "Quantidade"}},
        {{900, 200, 100}, QPageLayout::Landscape, {"Código", "Preço"}},
    };
    for (const auto &caso : casos) {
        Vendas tela;
        tela.colunas(caso.larguras);
        const auto l = listagem(tela);
        const print::Report &r = l->Relatorio();
        SCOPED_TRACE(caso.titulos.join(u',').toStdString());
        EXPECT_EQ(r.pageLayout.orientation(), caso.orientacao);
        EXPECT_EQ(titulos(r, 0), caso.titulos);
        const qreal largura = r.pageLayout.paintRect(QPageLayout::Millimeter).width();
        for (const auto &e : l->DetailBand1.elements)
            EXPECT_LE(e.rect.right(), largura + 1e-6);
        EXPECT_EQ(l->DetailBand1.elements.size(), size_t(caso.titulos.size()));
        // The page number ends at the right edge of either page.
        EXPECT_NEAR(l->QRSysData2.element.rect.right(), largura, 0.5);
    }
}

// Numbers align right in any grid; texts and dates only in the grid-pack views.
TEST_F(Listagem, AlinhamentoPeloTipoDoCampo)
{
    Vendas tela;
    tela.colunas({60, 150, 80, 120, 60});
    const struct
    {
        TF_Listagem5::Vista vista;
        std::vector<bool> direita;  // ID, PRODUTO, PRECO, DATA, QTD
    } casos[] = {
        {TF_Listagem5::Grade, {true, false, true, false, true}},
        {TF_Listagem5::TabelaGrid, {true, true, true, true, true}},
    };
    for (const auto &caso : casos) {
        TF_Listagem5 l;
        l.CriaRelatorio(*tela.Grade, caso.vista);
        ASSERT_EQ(l.DetailBand1.elements.size(), caso.direita.size());
        for (size_t i = 0; i < caso.direita.size(); ++i) {
            const auto &campo = l.DetailBand1.elements[i];
            EXPECT_EQ(bool(campo.alignment & Qt::AlignRight), caso.direita[i]) << campo.field.toStdString();
            EXPECT_EQ(l.ColumnHeaderBand1.elements[i].alignment, campo.alignment);
            EXPECT_EQ(l.ColumnHeaderBand1.elements[i].rect, campo.rect);
        }
    }
}

// A hidden column is printed from a plain grid and left out of a banded view's listing.
TEST_F(Listagem, ColunaOcultaSoNaVisaoEmBandas)
{
    Vendas tela;
    tela.colunas({80, 200, 100});
    tela.Grade->setColumnVisible(1, false);
    const struct
    {
        TF_Listagem5::Vista vista;
        QStringList titulos;
    } casos[] = {
        {TF_Listagem5::Grade, {"Código", "Produto", "Preço"}},
        {TF_Listagem5::TabelaBandas, {"Código", "Preço"}},
    };
    for (const auto &caso : casos) {
        TF_Listagem5 l;
        l.CriaRelatorio(*tela.Grade, caso.vista);
        QStringList t;
        for (const auto &e : l.ColumnHeaderBand1.elements)
            t << e.text;
        EXPECT_EQ(t, caso.titulos);
        // The columns follow each other with no gap where one was left out.
        EXPECT_NEAR(l.DetailBand1.elements.back().rect.left(), l.DetailBand1.elements[l.DetailBand1.elements.size() - 2].rect.right(), 1e-9);
    }
}

// Every page has the title, the column captions, the footer's texts and its own number; the rows are
// the grid's, in its order, with the field's display format.
TEST_F(Listagem, TituloERodapeEmTodasAsPaginas)
{
    Vendas tela;
    tela.MainTable.setSql(QStringLiteral("SELECT id, produto, preco FROM norva.tst_venda ORDER BY id DESC"));
    tela.colunas({80, 200, 100});
    tela.MainTable.fieldByName(QStringLiteral("PRECO")).displayFormat = QStringLiteral("#,0.00");
    const auto l = listagem(tela);
    const print::Report &r = l->Relatorio();
    ASSERT_GT(r.pageCount(), 1);
    QStringList ids;
    for (int p = 0; p < r.pageCount(); ++p) {
        const QStringList t = textos(r, p);
        for (const QString &esperado : {QStringLiteral("Listagem Vendas"), QStringLiteral(" NORVA - Sistemas Corporativos"),
                                        QStringLiteral("Emissão:"), QStringLiteral("Página:"),
                                        QStringLiteral("Código"), QStringLiteral("Preço")})
            EXPECT_TRUE(t.contains(esperado)) << p << ' ' << esperado.toStdString();
        for (const auto &item : r.pages()[size_t(p)].items) {
            if (item.element.kind == Element::Field && item.element.field == QStringLiteral("ID"))
                ids << r.textOf(item, p);
            if (item.element.kind == Element::PageNumber) {
                EXPECT_EQ(r.textOf(item, p), QString::number(p + 1));
            }
        }
    }
    EXPECT_EQ(ids.size(), 90);
    EXPECT_EQ(ids.first(), QStringLiteral("90"));
    EXPECT_EQ(ids.last(), QStringLiteral("1"));
    EXPECT_TRUE(textos(r, 0).contains(QStringLiteral("135,00")));
}

// The company's logo in the header when its record holds a picture; none, and no error, otherwise.
TEST_F(Listagem, LogotipoDaEmpresa)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    server.execSuper(QStringLiteral("INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, logotipo) VALUES"
                                    " (1, 'Um', decode('%1', 'hex')), (2, 'Dois', decode('00ff00', 'hex')), (3, 'Tres', NULL)")
                         .arg(QString::fromLatin1(png.toHex())));
    const struct
    {
        double empresa;
        bool logotipo;
    } casos[] = {{1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto &caso : casos) {
        module->SetEmpresa(caso.empresa);
        Vendas tela;
        tela.colunas({80, 200});
        const auto l = listagem(tela);
        const print::Report &r = l->Relatorio();
        for (int p = 0; p < r.pageCount(); ++p) {
            int imagens = 0;
            for (const auto &item : r.pages()[size_t(p)].items)
                if (item.element.kind == Element::Image) {
                    ++imagens;
                    EXPECT_EQ(item.element.image.size(), logo.size());
                }
            EXPECT_EQ(imagens, caso.logotipo ? 1 : 0) << caso.empresa << " page " << p;
        }
        // The logo is read once per report: a later change of the record does not reach it.
        if (caso.logotipo) {
            QByteArray outro;
            QBuffer b(&outro);
            b.open(QIODevice::WriteOnly);
            QImage(8, 8, QImage::Format_RGB32).save(&b, "PNG");
            server.execSuper(QStringLiteral("UPDATE norva_fis.empresa SET logotipo = decode('%1', 'hex') WHERE codigo_empresa = 1")
                                 .arg(QString::fromLatin1(outro.toHex())));
            EXPECT_EQ(l->Relatorio().pageHeader.elements.front().image.size(), logo.size());
        }
    }
}

// "&Imprime" on the list screen previews the listing of its grid.
TEST_F(Listagem, ImprimeMostraAListagemNaVisualizacao)
{
    Vendas tela;
    tela.colunas({80, 200, 100});
    ASSERT_TRUE(frameworktest::showActive(&tela));
    const int paginas = listagem(tela)->Relatorio().pageCount();
    ASSERT_GT(paginas, 1);
    int mostradas = 0;
    {
        testsupport::DialogScript script;
        script.modal(QStringLiteral("F_Preview"), [&](QDialog *d) {
            mostradas = static_cast<TF_Preview *>(d)->ppViewer1->pageCount();
            return 0;
        });
        QTest::mouseClick(tela.B_Print, Qt::LeftButton);
    }
    EXPECT_EQ(mostradas, paginas);
}

// A report screen whose "E&xportar" exports its report to PDF.
class Exportacao : public TF_Print_Form5
{
public:
    explicit Exportacao(print::Report &relatorio)
    {
        ui::on(B_Exportar, &QToolButton::clicked, this, [this, &relatorio](bool) { ExportaPDF(relatorio); });
    }
};

// The listing exported to PDF as it prints, directly or through "E&xportar": the file named in the
// save dialog gets every page and the user is told its name and page count; a cancelled dialog
// writes nothing; a file that cannot be written is an error for the error dialog.
TEST_F(Listagem, ExportaPDF)
{
    Vendas tela;
    tela.colunas({80, 200, 100});
    const auto l = listagem(tela);
    const int paginas = l->Relatorio().pageCount();
    ASSERT_GT(paginas, 1);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());

    QStringList erros;
    ui::TApplication::instance().OnException = [&erros](QObject *, const std::exception &e) { erros << QString::fromUtf8(e.what()); };
    enum Via { Direto, Dialogo };
    const struct
    {
        Via via;
        QString arquivo;
        int resposta;  // of the save dialog
        bool escrito;
        QString erro;
    } casos[] = {
        {Direto, pasta.filePath(QStringLiteral("direto.pdf")), ui::mrOk, true, {}},
        {Dialogo, pasta.filePath(QStringLiteral("vendas.pdf")), ui::mrOk, true, {}},
        {Dialogo, pasta.filePath(QStringLiteral("cancelado.pdf")), ui::mrCancel, false, {}},
        {Dialogo, pasta.filePath(QStringLiteral("sem/pasta.pdf")), ui::mrOk, false,
         QStringLiteral("Não foi possível iniciar a impressão")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.arquivo.toStdString());
        erros.clear();
        if (caso.via == Direto) {
            EXPECT_EQ(l->ExportaPDF(caso.arquivo), paginas);
        } else {
            Exportacao exportacao(l->Relatorio());
            testsupport::DialogScript script;
            script.modal(QStringLiteral("SaveDialog1"), [&](QDialog *d) {
                auto *dialogo = static_cast<QFileDialog *>(d);
                EXPECT_EQ(dialogo->acceptMode(), QFileDialog::AcceptSave);
                EXPECT_TRUE(dialogo->nameFilters().join(u' ').contains(QStringLiteral("*.pdf")));
                dialogo->selectFile(caso.arquivo);
                return caso.resposta;
            });
            if (caso.escrito)
                script.message(QStringLiteral("%1 (%2 página(s))").arg(caso.arquivo).arg(paginas));
            exportacao.B_Exportar->click();
        }
        EXPECT_EQ(erros, caso.erro.isEmpty() ? QStringList() : QStringList{caso.erro});
        ASSERT_EQ(QFile::exists(caso.arquivo), caso.escrito);
        if (!caso.escrito)
            continue;
        const QStringList texto = frameworktest::paginasPdf(caso.arquivo);
        ASSERT_EQ(texto.size(), paginas);
        // Without white space, since pdftotext joins a right-aligned number to the next column.
        QStringList semEspacos;
        for (const QString &pagina : texto)
            semEspacos << QString(pagina).remove(QRegularExpression(QStringLiteral("\\s")));
        for (int p = 0; p < paginas; ++p) {
            for (const QString &esperado : {QStringLiteral("ListagemVendas"), QStringLiteral("CódigoProdutoPreço"),
                                            QStringLiteral("Página:%1").arg(p + 1)})
                EXPECT_TRUE(semEspacos[p].contains(esperado)) << p << ' ' << esperado.toStdString();
        }
        EXPECT_TRUE(semEspacos.first().contains(QStringLiteral("1Produto11,52Produto23")));
        EXPECT_TRUE(semEspacos.last().contains(QStringLiteral("90Produto90135")));
    }
    ui::TApplication::instance().OnException = nullptr;
}

} // namespace
