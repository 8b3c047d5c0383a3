object DBGridEhSimpleFilterDialog: TDBGridEhSimpleFilterDialog
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'Custom filter'
  ClientHeight = 218
  ClientWidth = 410
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 6
    Top = 7
    Width = 112
    Height = 13
    Caption = 'Show rows where:'
  end
  object Bevel1: TBevel
    Left = 4
    Top = 27
    Width = 399
    Height = 8
    Shape = bsTopLine
  end
  object Label2: TLabel
    Left = 6
    Top = 131
    Width = 200
    Height = 13
    Caption = 'Use _ to represent any single character'
  end
  object Label3: TLabel
    Left = 6
    Top = 151
    Width = 200
    Height = 13
    Caption = 'Use % to represent any series of characters'
  end
  object ComboBox1: TComboBox
    Left = 8
    Top = 39
    Width = 191
    Height = 21
    Style = csDropDownList
    DropDownCount = 13
    ItemHeight = 13
    TabOrder = 0
  end
  object Edit1: TEdit
    Left = 207
    Top = 39
    Width = 191
    Height = 21
    TabOrder = 1
    Visible = False
  end
  object rbAnd: TRadioButton
    Left = 38
    Top = 69
    Width = 59
    Height = 17
    Caption = '&And'
    Checked = True
    TabOrder = 2
    TabStop = True
  end
  object rbOr: TRadioButton
    Left = 105
    Top = 69
    Width = 59
    Height = 17
    Caption = '&Or'
    TabOrder = 3
  end
  object ComboBox2: TComboBox
    Left = 8
    Top = 92
    Width = 191
    Height = 21
    Style = csDropDownList
    DropDownCount = 13
    ItemHeight = 13
    TabOrder = 4
  end
  object Edit2: TEdit
    Left = 207
    Top = 92
    Width = 191
    Height = 21
    TabOrder = 5
    Visible = False
  end
  object bOk: TButton
    Left = 237
    Top = 188
    Width = 78
    Height = 22
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 8
  end
  object bCancel: TButton
    Left = 323
    Top = 188
    Width = 78
    Height = 22
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 9
  end
  object DBComboBoxEh1: TDBComboBoxEh
    Left = 207
    Top = 39
    Width = 191
    Height = 21
    TabOrder = 6
    Visible = False
    OnChange = DBComboBoxEh1Change
  end
  object DBComboBoxEh2: TDBComboBoxEh
    Left = 207
    Top = 92
    Width = 191
    Height = 21
    TabOrder = 7
    Visible = False
    OnChange = DBComboBoxEh1Change
  end
end
