#pragma once

#include "framework/C_EntryGrid5.h"
#include "platform/core/Variant.h"
#include "platform/ui/DateEdit.h"

#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class TF_DigitacaoPH;
class TRelatoriosPH;
class TF_DigitacaoPHDetalhe;

// The one chamber-opening list of the pH entry.
extern QPointer<TF_DigitacaoPH> F_DigitacaoPH;

// The chamber openings of one production line and slaughter date: the server generates them at
// every change of the filter; from here the inspector opens the pH entry of one opening, ticks
// openings to print and releases chambers.
class TF_DigitacaoPH : public TF_EntryGrid5
{
    Q_OBJECT
public:
    explicit TF_DigitacaoPH(QWidget *parent = nullptr);
    ~TF_DigitacaoPH() override;
    void retranslate() override;

    int preenchido = 0;
    QString bkpSQL;
    core::Variant empresaLinha;

    ui::DateEdit *cxDateEdit1;
    ui::DBLookupComboBox *DBLookupComboBox1;
    db::Query Q_LinhaProducao;
    ui::DataSource *DS_LinhaProducao;
    db::Query Q_ValidaRegistroExpedidos;
    db::Query Q_ValidaRegistrosLiberados;
    // The sheets and the check record of the ticked openings (printed from TF_DigitacaoPHPlanilhaPreenchida).
    db::Query Q_Relatorio;
    db::Query Q_RelatorioItem;
    db::Query Q_Total;
    db::Query Q_TotalChecagem;
    db::Query Q_Lotes;
    std::unique_ptr<TRelatoriosPH> Relatorios;
    ui::DBGrid *cxGrid1;
    QPushButton *b_SelecionarTodos;
    QPushButton *b_DesmarcarTodos;
    QPushButton *b_InverterSelecao;

    void FormShow() override;
    void FormClose() override;
    void B_LocalizaClick() override;
    void B_AlteraClick() override;
    void B_PrintClick() override;
    void B_FiltroClick() override;
    void MainTableBeforePost();
    void MainTableAfterPost() override;
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void ImprimirClick(int row);
    void LiberadaClick(int row);

private:
    void RecarregarAberturas(bool conectado);
    std::shared_ptr<db::Database::ConnectionListener> m_aoMudarConexao;
    QMetaObject::Connection m_aoMudarFoco;  // the application's focus moves, while the screen lives
    void marcaImprimir(const std::function<int(int atual, double id)> &novoValor);
    void montaColunas();
    bool m_utilizaLiberacao = false;
    bool m_atualizando = false;
    QObject *m_remetente = nullptr;
    double m_ultimoInvertido = 0;
};
