/*
 * Supplies a sales table and a list screen that shows it. The constructor only ties the grid to
 * MainTable and sets the query; colunas opens it, so criaVendas must have run on the session's
 * database by then.
 */
#pragma once

#include "framework/C_EntryGrid5.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/TestDatabase.h"

#include <QVBoxLayout>

#include <vector>

namespace frameworktest {

// The table of `linhas` sales (id, produto, preco, data, qtd) that the list screen below shows.
inline void criaVendas(const testsupport::TestDatabase &server, int linhas)
{
    // Row 10, for example, is 'Produto 10', 15.00, 2024-03-11, quantity 3. Zero rows gives an
    // empty table. A second call on the same database fails, because the table already exists.
    server.execSuper(QStringLiteral(
                         "CREATE TABLE norva.tst_venda (id integer PRIMARY KEY, produto varchar(40), preco numeric(10,2),"
                         " data timestamp(0), qtd smallint);"
                         "GRANT SELECT ON norva.tst_venda TO norva_user;"
                         "INSERT INTO norva.tst_venda SELECT n, 'Produto ' || n, n * 1.5, timestamp '2024-03-01' + n * interval '1 day', n % 7"
                         " FROM generate_series(1, %1) n; ANALYZE norva.tst_venda;")
                         .arg(linhas));
}

// A list screen over the sales whose grid's columns are given with their widths in pixels.
class Vendas : public TF_EntryGrid5
{
public:
    Vendas()
    {
        setObjectName(QStringLiteral("F_Vendas"));
        setWindowTitle(QStringLiteral("Vendas"));
        auto *layout = new QVBoxLayout(clientArea());
        Grade = new ui::DBGrid(clientArea());
        layout->addWidget(Grade);
        Grade->setQuery(&MainTable);
        // The inherited pointer and Grade refer to the same grid.
        Grid = Grade;
        MainTable.setSql(QStringLiteral("SELECT id, produto, preco, data, qtd FROM norva.tst_venda ORDER BY id"));
    }
    void colunas(const std::vector<int> &larguras)
    {
        // Widths are matched to fields by position, five at most: {40, 200} shows Código at 40
        // pixels and Produto at 200.
        static const char *const campos[] = {"ID", "PRODUTO", "PRECO", "DATA", "QTD"};
        static const char *const titulos[] = {"Código", "Produto", "Preço", "Data", "Quantidade"};
        std::vector<ui::GridColumn> cols;
        for (size_t i = 0; i < larguras.size(); ++i) {
            ui::GridColumn c;
            c.fieldName = QString::fromLatin1(campos[i]);
            c.caption = QString::fromUtf8(titulos[i]);
            c.width = larguras[i];
            cols.push_back(c);
        }
        Grade->setColumns(cols);
        // The query is opened on the first call only; later calls just lay out the columns again.
        if (!MainTable.active())
            MainTable.open();
        for (size_t i = 0; i < larguras.size(); ++i)
            Grade->setColumnWidth(int(i), larguras[i]);
    }
    ui::DBGrid *Grade;
};

} // namespace frameworktest
