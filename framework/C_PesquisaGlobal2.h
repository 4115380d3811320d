#pragma once

#include "C_PesquisaGlobal5.h"

// The search dialog of the older screens: as TF_PesquisaGlobal5, without an ordering field.
class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    core::Variant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
};

// The one instance, created when the library is loaded and freed by LibExit.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
