inherited QRExprEditorForm: TQRExprEditorForm
  Caption = 'Expression settings'
  ClientHeight = 210
  object MaskLabel: TLabel
    Left = 12
    Top = 106
    Width = 80
    Height = 13
    Caption = 'Format mask'
  end
  object Mask: TComboBox
    Left = 12
    Top = 122
    Width = 138
    Height = 21
    TabOrder = 8
    Items.Strings = (
      '#,##0.00'
      '0.00'
      '#0'
      'dd.mm.yyyy')
  end
  object ExprBtn: TButton
    Left = 288
    Top = 28
    Width = 24
    Height = 21
    Caption = '...'
    TabOrder = 9
    OnClick = ExprBtnClick
  end
  inherited OKBtn: TButton
    Top = 176
  end
  inherited CancelBtn: TButton
    Top = 176
  end
end
