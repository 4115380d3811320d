#pragma once

#include "framework/C_Relatorio_Default5.h"

#include <memory>

namespace ui {
class DBGrid;
}

// A listing of a grid's rows: one column per grid column with its caption and width, one line per
// row. A grid wider than a portrait page turns the page to landscape; columns that still do not fit
// are left out.
class TF_Listagem5 : public TF_Relatorio_Default5
{
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject *parent = nullptr);
    ~TF_Listagem5() override;

    // Which grid the columns come from: a plain data grid, a grid-pack table view (which also aligns
    // texts and dates right) or a banded table view (which prints only its visible columns).
    enum Vista { Grade, TabelaGrid, TabelaBandas };

    print::Band ColumnHeaderBand1;  // the columns' captions
    print::Band DetailBand1;        // one line per row

    void CriaRelatorio(ui::DBGrid &Grid, Vista vista = Grade);

    // The grid's pixels in millimetres: the screen's 96 pixels to the inch.
    static constexpr qreal MilimetrosPorPixel = 25.4 / 96;

protected:
    void MontaBandas(print::Report &report) override;

private:
    std::unique_ptr<print::QueryData> m_dados;
};
