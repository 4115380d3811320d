#pragma once

#include "platform/print/Report.h"

#include <QObject>

// The base of the page-layout reports: A4 portrait with margins of 10 mm, a page header with the
// report's title and the company's logo over a rule, and a page footer with the product line, the
// date and time of printing and the page number. Descendants add their bands; Relatorio() gives the
// report to preview or print.
class TF_Relatorio_Default5 : public QObject
{
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject *parent = nullptr);
    ~TF_Relatorio_Default5() override;

    // A thing drawn on a band that the report keeps a handle to; a disabled one is not printed.
    struct Componente
    {
        print::Element element;
        bool Enabled = true;
        int Tag = 0;
    };

    QString Caption;  // the report's title ("Visualização")

    qreal QRBand2Height;  // page header, millimetres
    Componente QRLabel1;  // the title, centred on the band
    Componente QRImage1;  // the company's logo, loaded once
    Componente QRShape2;  // the header's rule

    qreal QRBand4Height;  // page footer, millimetres
    Componente QRLabel4;
    Componente QRLabel5;
    Componente QRSysData1;  // date and time of printing
    Componente QRLabel6;
    Componente QRSysData2;  // page number
    Componente ShapeRodape;

    // The report as it prints now: the logo loaded the first time, the bands made of the enabled
    // components (and the descendant's own, through MontaBandas).
    print::Report &Relatorio();

    // The reports' typeface in `pontos` points.
    static QFont Fonte(int pontos, bool negrito = false);

    // Writes the report as it prints to a PDF file; returns the page count. Raises when the file
    // cannot be written.
    int ExportaPDF(const QString &arquivo);

    // Loads the company's logo into QRImage1 the first time only; a missing or unreadable logo leaves
    // the header without a picture.
    void QRBand2BeforePrint();

protected:
    // The descendant's bands, after the page header and footer have been made.
    virtual void MontaBandas(print::Report &report);
    static void Adiciona(print::Band &band, const Componente &componente, qreal topo = 0);

    print::Report QuickRep1;
};
