#pragma once

#include "C_PesquisaMultiplaSelecao.h"

class QComboBox;

// What TF_PesquisaGlobal5Report searches, set before Open and reset when the dialog is created,
// when it closes without OK and when Open ends.
struct TParametrosPesquisa
{
    QString Sql;
    core::Variant ResultField = 1;
    core::Variant DefaultField = 2;
    core::Variant DefaultOperator = 3;
    QString nomeCampoAtivo;  // the column that marks a row active (Null counts as active, 1 is active)
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The search of the report screens: the multiple-selection search driven by a parameter record,
// with a filter of active and inactive rows when the record names the column that marks them.
class TF_PesquisaGlobal5Report : public TF_PesquisaMultiplaSelecao
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa Parametros;
    QComboBox *ComboAtivo;  // "Ativos", "Inativos", "Todos"

    // Column ResultField of the ticked rows (or of the current row without multiple selection) as
    // text; nothing on cancel.
    std::unique_ptr<QStringList> Open();

    virtual void ComboAtivoChange();
    void retranslate() override;

private:
    QString consulta() const;
};

// The one instance, created when the library is loaded and freed by LibExit.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
