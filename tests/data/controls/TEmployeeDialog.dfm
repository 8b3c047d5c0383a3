object EmployeeDialog: TEmployeeDialog
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Сотрудник'
  ClientHeight = 316
  ClientWidth = 424
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  Menu = MainMenu1
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object PanelTop: TPanel
    Left = 0
    Top = 0
    Width = 424
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object LabelName: TLabel
      Left = 8
      Top = 14
      Width = 30
      Height = 13
      Caption = '&ФИО:'
      FocusControl = EditName
    end
    object EditName: TEdit
      Left = 104
      Top = 10
      Width = 310
      Height = 21
      TabOrder = 0
      OnKeyPress = EditNameKeyPress
    end
  end
  object GroupData: TGroupBox
    Left = 0
    Top = 41
    Width = 424
    Height = 234
    Align = alClient
    Caption = ' Данные '
    TabOrder = 1
    object LabelPhone: TLabel
      Left = 12
      Top = 24
      Width = 50
      Height = 13
      Caption = 'Телефон:'
    end
    object LabelDept: TLabel
      Left = 12
      Top = 52
      Width = 80
      Height = 13
      Caption = 'Подразделение:'
    end
    object LabelHired: TLabel
      Left = 12
      Top = 80
      Width = 40
      Height = 13
      Caption = 'Принят:'
    end
    object EditPhone: TMaskEdit
      Left = 104
      Top = 20
      Width = 120
      Height = 21
      EditMask = '!\(999\)000-00-00;1;_'
      MaxLength = 14
      TabOrder = 0
      Text = '(   )   -  -  '
    end
    object ComboDept: TComboBox
      Left = 104
      Top = 48
      Width = 200
      Height = 21
      Style = csDropDownList
      TabOrder = 1
      OnChange = ComboDeptChange
      Items.Strings = (
        'Механический цех'
        'Сборочный цех'
        'Склад')
    end
    object PickerHired: TDateTimePicker
      Left = 104
      Top = 76
      Width = 120
      Height = 21
      Date = 45306.000000000000000000
      Time = 0.500000000000000000
      TabOrder = 2
    end
    object CheckWorking: TCheckBox
      Left = 240
      Top = 78
      Width = 97
      Height = 17
      Caption = 'Работает'
      Checked = True
      State = cbChecked
      TabOrder = 3
    end
    object RadioShift: TRadioGroup
      Left = 12
      Top = 104
      Width = 402
      Height = 41
      Caption = ' Смена '
      Columns = 3
      ItemIndex = 0
      Items.Strings = (
        'Первая'
        'Вторая'
        'Третья')
      TabOrder = 4
    end
    object MemoNote: TMemo
      Left = 12
      Top = 152
      Width = 402
      Height = 72
      Lines.Strings = (
        'Примечание')
      ScrollBars = ssVertical
      TabOrder = 5
    end
  end
  object PanelBottom: TPanel
    Left = 0
    Top = 275
    Width = 424
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 2
    DesignSize = (
      424
      41)
    object ButtonOK: TButton
      Left = 256
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'Сохранить'
      Default = True
      ModalResult = 1
      TabOrder = 0
      OnClick = ButtonOKClick
    end
    object ButtonCancel: TButton
      Left = 340
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Отмена'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object MainMenu1: TMainMenu
    Left = 360
    Top = 48
    object NFile: TMenuItem
      Caption = '&Файл'
      object NCheck: TMenuItem
        Caption = '&Проверить'
        ShortCut = 16464
        OnClick = NCheckClick
      end
      object NLine: TMenuItem
        Caption = '-'
      end
      object NClose: TMenuItem
        Caption = 'Вы&ход'
        OnClick = NCloseClick
      end
    end
    object NHelp: TMenuItem
      Caption = '&Справка'
      object NAbout: TMenuItem
        Caption = 'О программе'
        Enabled = False
      end
    end
  end
end
